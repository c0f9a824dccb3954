// Showing and hiding sessions, and who has the audio: the forms of
// Switchdisplay, SwitchAudio, the map image switch and what the engine is told.
#include <gtest/gtest.h>

#include <algorithm>

#include "live/src/state/library_state.h"
#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

using Modes = std::vector<std::pair<int, int>>;  // (session, mode) as told to the engine

class DisplaySwitchTest : public PictureTest {
 protected:
  // Sessions 1..count; those in withAudio carry audio. All are shown after login.
  void StartSessions(int count, std::initializer_list<int> withAudio) {
    for (int n = 1; n <= count; ++n) {
      DvrLoginParams options{};
      options.audioWanted = std::find(withAudio.begin(), withAudio.end(), n) != withAudio.end() ? 1 : 0;
      ASSERT_EQ(StartDevice(7, true, &options), n);
    }
    engine.ClearCalls();
  }
  Modes Told() {
    Modes told;
    for (const EngineCall& call : engine.CallsOf(EngineCall::kSwitchDisplay)) told.emplace_back(call.session, call.code);
    engine.ClearCalls();
    return told;
  }
  int Mode(int n) { return Record(n).displayMode; }
  int Displayed(int n) { return Record(n).displayed; }
  int AudioSession() { return LibraryState::Get().audioSession.load(); }
  // Makes session n lost for good: the engine refuses every reconnection.
  void Lose(int n) {
    engine.SetConnectResult(0);
    ASSERT_TRUE(engine.ReportError(n, -1));
    ASSERT_EQ(Record(n).lost, 1);
    engine.ClearCalls();
  }
};

TEST_F(DisplaySwitchTest, ShowAllGivesAudioToTheFirstSessionThatHasIt) {
  StartSessions(5, {2, 4});
  Switchdisplay(0, 0, 0, 0);  // hide all
  EXPECT_EQ(Told(), (Modes{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  Switchdisplay(1, 0, 0, 1);
  EXPECT_EQ(Told(), (Modes{{1, 2}, {2, 3}, {3, 2}, {4, 2}, {5, 2}}));
  EXPECT_EQ(Mode(2), 3);
  EXPECT_EQ(Mode(4), 2) << "session 2 holds the audio";
  EXPECT_EQ(Mode(5), 2);
  EXPECT_EQ(AudioSession(), 2);
  Switchdisplay(1, 0, 0, 1);
  EXPECT_TRUE(Told().empty()) << "shown sessions are left alone";
}

TEST_F(DisplaySwitchTest, HideAllTellsTheEngineOfEverySessionThatIsNotLost) {
  StartSessions(4, {1});
  Lose(3);
  Switchdisplay(0, 1, 0, 0);
  EXPECT_EQ(Told(), (Modes{{1, 0}, {2, 0}, {4, 0}}));
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(Displayed(n), 0) << n;
    EXPECT_EQ(Mode(n), 0) << n;
  }
  Switchdisplay(0, 1, 0, 0);
  EXPECT_TRUE(Told().empty()) << "hidden sessions are left alone";

  // Showing every session skips the lost one; showing it alone tells the engine.
  Switchdisplay(1, 0, 0, 0);
  EXPECT_EQ(Told(), (Modes{{1, 2}, {2, 2}, {4, 2}}));
  Switchdisplay(0, 1, 3, 0);
  Switchdisplay(1, 0, 3, 0);
  EXPECT_EQ(Told(), (Modes{{3, 2}}));
}

TEST_F(DisplaySwitchTest, ShowOnlyOneWorksThroughTheSessionsInOrder) {
  StartSessions(5, {1, 2, 5});
  SwitchAudio(0, 1, 0);  // the audio preference: on
  // Session 1 holds the audio: it is hidden first, so session 2 gets it.
  Switchdisplay(0, 0, 0, 0);
  Switchdisplay(1, 0, 1, 1);
  ASSERT_EQ(AudioSession(), 1);
  Told();
  Switchdisplay(0, 0, 2, 0);
  EXPECT_EQ(Told(), (Modes{{1, 0}, {2, 3}}));
  EXPECT_EQ(AudioSession(), 2);

  // Session 5 holds the audio: session 2 is shown before 5 lets it go.
  Switchdisplay(0, 0, 0, 0);
  Switchdisplay(1, 0, 5, 1);
  ASSERT_EQ(AudioSession(), 5);
  Told();
  Switchdisplay(0, 0, 2, 1);
  EXPECT_EQ(Told(), (Modes{{2, 2}, {5, 0}}));
  EXPECT_EQ(AudioSession(), 0);
  EXPECT_EQ(Displayed(2), 1);
  EXPECT_EQ(Displayed(5), 0);

  // With the preference off the shown session gets no audio.
  SwitchAudio(0, 0, 0);
  Switchdisplay(0, 0, 1, 0);
  EXPECT_EQ(Told(), (Modes{{1, 2}, {2, 0}}));
}

TEST_F(DisplaySwitchTest, SessionNumbersAboveSixteen) {
  StartSessions(2, {});
  Switchdisplay(1, 0, 17, 1);
  Switchdisplay(0, 1, 17, 0);
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(Displayed(1), 1);
  Switchdisplay(0, 0, 17, 0);  // show only session 17: every session is hidden
  EXPECT_EQ(Told(), (Modes{{1, 0}, {2, 0}}));
  Switchdisplay(1, 0, 9, 1);  // no such session
  EXPECT_TRUE(Told().empty());
}

TEST_F(DisplaySwitchTest, HiddenSessionsLetTheAudioGo) {
  StartSessions(2, {1, 2});
  Switchdisplay(0, 0, 0, 0);
  Switchdisplay(1, 0, 1, 1);
  ASSERT_EQ(AudioSession(), 1);
  Switchdisplay(0, 1, 1, 0);
  EXPECT_EQ(AudioSession(), 0);
  Switchdisplay(1, 0, 2, 1);
  EXPECT_EQ(AudioSession(), 2);
  EXPECT_EQ(Mode(2), 3);
}

TEST_F(DisplaySwitchTest, SwitchAudio) {
  StartSessions(4, {2, 4});
  SwitchAudio(3, 1, 0);  // no audio: nothing changes
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(Mode(3), 2);
  EXPECT_EQ(AudioSession(), 0);
  EXPECT_EQ(LibraryState::Get().audioPreference.load(), 0);

  SwitchAudio(2, 1, 1);
  EXPECT_EQ(Told(), (Modes{{2, 3}}));
  EXPECT_EQ(AudioSession(), 2);
  EXPECT_EQ(LibraryState::Get().audioPreference.load(), 1) << "remembered";
  SwitchAudio(4, 1, 0);
  EXPECT_EQ(Told(), (Modes{{4, 3}}));
  EXPECT_EQ(AudioSession(), 4);
  EXPECT_EQ(Mode(2), 3) << "the session that had the audio keeps its mode";
  SwitchAudio(4, 0, 0);
  EXPECT_EQ(Told(), (Modes{{4, 2}}));
  EXPECT_EQ(AudioSession(), 0);
  EXPECT_EQ(LibraryState::Get().audioPreference.load(), 1) << "not remembered";
  SwitchAudio(2, 0, 1);
  EXPECT_EQ(LibraryState::Get().audioPreference.load(), 0);

  Lose(4);
  SwitchAudio(4, 1, 0);
  EXPECT_TRUE(Told().empty()) << "a lost session is not told";
  EXPECT_EQ(AudioSession(), 4);

  EXPECT_EQ(bHasAudio(2), 1);
  EXPECT_EQ(bHasAudio(3), 0);
  EXPECT_EQ(bHasAudio(9), 0);
  EXPECT_EQ(bHasAudio(0), 0);
}

TEST_F(DisplaySwitchTest, MapImageShowTellsTheEngineOnlyForHiddenSessions) {
  StartSessions(2, {});
  LiveSwitchMapImageShow(1, 1);
  EXPECT_TRUE(Told().empty());
  EXPECT_EQ(Record(1).mapImageShow, 1);
  Switchdisplay(0, 1, 2, 0);
  Told();
  LiveSwitchMapImageShow(2, 1);
  LiveSwitchMapImageShow(2, 0);
  EXPECT_EQ(Told(), (Modes{{2, 2}, {2, 0}}));
  EXPECT_EQ(Displayed(2), 0) << "the host's own choice stays";
  LiveSwitchMapEventShow(2, 1);
  EXPECT_EQ(Record(2).mapEventShow, 1);
  LiveSwitchMapImageShow(9, 1);
  LiveSwitchMapEventShow(9, 1);
  EXPECT_TRUE(Told().empty());
}

}  // namespace
}  // namespace onwatch::testing
