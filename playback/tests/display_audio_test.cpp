// Showing and hiding slots, routing the one audio, and the volume settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Checks which slots are shown and which one is heard, by comparing the commands recorded by the
// fake engine, in order, with expected texts and by reading the audio state through the testing
// entry points. The usual course is to set up hidden slots or a download, drain the commands of
// the set-up, make a switch call and take the commands again. Taking empties the record, so a
// missed drain would mix set-up commands into the expectation. In these texts mode 0 hides, 2
// shows silent and 3 shows with audio.
std::string Switch(int index, int mode) {
  return "switchDisplay(" + std::to_string(index) + ", " + std::to_string(mode) + ")";
}

// Brings slots to a known state: hidden, nobody holding the audio, no commands pending. Both
// helpers drain the commands they cause.
class DisplayAudioTest : public PlaybackTest {
 protected:
  // Play slots 1..count, hidden; those in withAudio play files with audio.
  void HiddenSlots(int count, std::vector<int> withAudio) {
    for (int index = 1; index <= count; ++index) {
      const bool audible = std::find(withAudio.begin(), withAudio.end(), index) != withAudio.end();
      const std::string name = "s" + std::to_string(index) + ".qiv";
      // The tests address slots by number, so the set-up stops when a slot does not get the
      // expected index.
      ASSERT_EQ(StartSlot({folder.DataFile(name, audible ? kVideoWithAudio : kVideoOnly)}), index);
    }
    // The first two arguments choose the action: 1, 0 shows, 0, 1 hides, and 0, 0 shows one slot
    // alone.
    PlaybackSwitchdisplay(0, 1, 0, 0);  // hide all
    SetAudioIndex(0);
    engine.TakeCommands();
  }
  // Gives the audio index to a slot the way the host does: switching it on.
  void SetAudioIndex(int index) {
    const int current = rewindor::testing::CurrentAudioIndex();
    // Switching a slot on does not switch the previous one off, so that is done first. A slot
    // whose file lacks audio is not accepted, and the assertion below then fails.
    if (current) PlaybackSwitchAudio(static_cast<uint8_t>(current), 0, 0);
    if (index) PlaybackSwitchAudio(static_cast<uint8_t>(index), 1, 0);
    ASSERT_EQ(rewindor::testing::CurrentAudioIndex(), index);
    engine.TakeCommands();
  }
};

TEST_F(DisplayAudioTest, ShowingEverySlotGivesTheAudioToTheSlotThatHasIt) {
  HiddenSlots(4, {2, 3});
  SetAudioIndex(2);
  // Slot 2 holds the audio and is shown with mode 3. Slot 3 is shown silent although its file
  // carries audio too.
  PlaybackSwitchdisplay(1, 0, 0, 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 2), Switch(2, 3), Switch(3, 2), Switch(4, 2)));
  for (int index = 1; index <= 4; ++index) EXPECT_EQ(PlaybackGetFileName(index)->shown, 1);
  PlaybackSwitchdisplay(1, 0, 0, 1);  // all shown already: nothing to do
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
}

TEST_F(DisplayAudioTest, ShowingEverySlotWithNoAudioGivesItToTheFirstThatCarriesAudio) {
  HiddenSlots(4, {2, 3});
  PlaybackSwitchdisplay(1, 0, 0, 1);
  // Slot 1 has no audio in its file, so the search passes it over and settles on slot 2.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 2), Switch(2, 3), Switch(3, 2), Switch(4, 2)));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 2);

  // Without withAudio everything is shown silent.
  PlaybackSwitchdisplay(0, 1, 0, 0);
  engine.TakeCommands();
  // Slot 3 could be heard, but the last argument is 0 and it is shown with mode 2.
  PlaybackSwitchdisplay(1, 0, 3, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(3, 2)));
}

TEST_F(DisplayAudioTest, ShowingOneSlotAloneHidesTheOthersAndGivesItTheAudio) {
  HiddenSlots(5, {5});
  // Slots 1 to 4 are visible and slot 5 stays hidden, so showing 5 alone has four play slots and
  // the download to hide.
  for (int index = 1; index <= 4; ++index) PlaybackSwitchdisplay(1, 0, static_cast<uint8_t>(index), 0);
  RewindorDownloadRequest request{};
  request.show = 1;
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  engine.TakeCommands();

  PlaybackSwitchdisplay(0, 0, 5, 0);
  // The play slots are handled in index order and the download comes last. Slot 5 gets the audio
  // although the last argument was 0.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 0), Switch(2, 0), Switch(3, 0), Switch(4, 0), Switch(5, 3),
                                                 "downloadSwitchDisplay(0, 0, 0, 0)"));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 5);
  EXPECT_EQ(PlaybackGetFileName(1)->shown, 0);
  EXPECT_EQ(PlaybackGetFileName(5)->shown, 1);

  // With the audio switched off a slot shown alone is silent.
  PlaybackSwitchdisplay(0, 1, 5, 0);
  PlaybackSwitchAudio(0, 0, 0);
  engine.TakeCommands();
  // Here the last argument is 1 and the slot is silent all the same, because the enable flag is
  // off.
  PlaybackSwitchdisplay(0, 0, 5, 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(5, 2)));
}

// A slot takes the audio index only when its file opens with audio; the slot
// still heard keeps it otherwise, so that the host can switch that one off.
TEST_F(DisplayAudioTest, OnlyAFileOpenedWithAudioTakesTheAudio) {
  const int heard = StartSlot({folder.DataFile("heard.qiv", kVideoWithAudio)}, 0, 0, 1);
  ASSERT_NE(heard, 0);
  ASSERT_EQ(engine.OpenRequests().back().audioMode, REWINDOR_AUDIO_ON);
  struct Case {
    const char* name;
    uint8_t streamKind;  // 0: the file is missing
    int32_t selectsAudio;
    uint8_t openedWith;  // the audio mode of the open, 0 for none
    bool takesAudio;
  };
  const Case cases[] = {
      {"silent because another slot has the audio", kVideoWithAudio, 0, REWINDOR_AUDIO_OFF, false},
      {"selected but without audio in its file", kVideoOnly, 1, REWINDOR_AUDIO_OFF, false},
      {"selected but its file is missing", 0, 1, 0, false},
      {"selected with audio in its file", kVideoWithAudio, 1, REWINDOR_AUDIO_ON, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round ends by switching the heard slot off, so the audio is handed back to it before
    // the next start.
    PlaybackSwitchAudio(static_cast<uint8_t>(heard), 1, 0);
    const size_t opensBefore = engine.OpenRequests().size();
    const std::string path = c.streamKind ? folder.DataFile("other.qiv", c.streamKind) : folder.Path("gone.qiv");
    const int other = StartSlot({path}, 0, 0, c.selectsAudio);
    // Starting fails only in the round with the missing file, which then yields index 0.
    EXPECT_EQ(other != 0, c.streamKind != 0);
    if (c.openedWith) {
      ASSERT_EQ(engine.OpenRequests().size(), opensBefore + 1);
      EXPECT_EQ(engine.OpenRequests().back().audioMode, c.openedWith);
    }
    EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), c.takesAudio ? other : heard);
    engine.TakeCommands();
    // Switching off acts only on the slot that holds the audio. If the new slot took it, this call
    // does nothing; otherwise it silences the heard slot with mode 2.
    PlaybackSwitchAudio(static_cast<uint8_t>(heard), 0, 0);
    if (c.takesAudio) {
      EXPECT_THAT(engine.TakeCommands(), IsEmpty());
    } else {
      EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(heard, 2)));
    }
    // Releases the slot, so that only the heard one is left for the next round.
    if (other) PlaybackStop(other, 1);
  }
}

// A slot shown alone without its audio does not hold the audio index, so a
// slot shown afterwards with audio gets it.
TEST_F(DisplayAudioTest, ASlotShownAloneSilentLeavesTheAudioFree) {
  HiddenSlots(2, {1});
  PlaybackSwitchdisplay(0, 0, 2, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(2, 2)));
  // The file of slot 2 has no audio. Had the slot taken the index anyway, slot 1 would be shown
  // silent by the next call.
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
  PlaybackSwitchdisplay(1, 0, 1, 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 3)));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 1);
}

TEST_F(DisplayAudioTest, HidingGivesUpTheAudio) {
  HiddenSlots(2, {1, 2});
  PlaybackSwitchdisplay(1, 0, 0, 1);
  ASSERT_EQ(rewindor::testing::CurrentAudioIndex(), 1);
  engine.TakeCommands();
  PlaybackSwitchdisplay(0, 1, 1, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 0)));
  // The audio is not passed on: slot 2 is still shown and its file carries audio, yet the index
  // drops to 0.
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
  PlaybackSwitchdisplay(0, 1, 1, 0);  // hidden already
  PlaybackSwitchdisplay(0, 1, 9, 0);  // no such slot
  PlaybackSwitchdisplay(1, 0, 18, 1);
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
}

TEST_F(DisplayAudioTest, DownloadIsShownAloneWithoutTouchingThePlaySlots) {
  HiddenSlots(1, {1});
  // Slot 1 is made visible so that the test can tell whether the download hides it.
  PlaybackSwitchdisplay(1, 0, 1, 0);
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  engine.TakeCommands();
  PlaybackSwitchdisplay(0, 0, REWINDOR_DOWNLOAD_INDEX, 1);
  // The download has its own engine command. Showing it alone leaves slot 1 shown, whereas a play
  // slot shown alone hides the download.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("downloadSwitchDisplay(3, 0, 0, 0)"));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), REWINDOR_DOWNLOAD_INDEX);
  EXPECT_EQ(PlaybackGetFileName(1)->shown, 1);
  PlaybackSwitchdisplay(0, 1, REWINDOR_DOWNLOAD_INDEX, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("downloadSwitchDisplay(0, 0, 0, 0)"));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
}

TEST_F(DisplayAudioTest, SwitchingAudioOnAndOff) {
  HiddenSlots(3, {1, 2});
  PlaybackSwitchAudio(3, 1, 0);  // no audio in its file: nothing happens
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);

  PlaybackSwitchAudio(1, 1, 0);
  PlaybackSwitchAudio(2, 1, 0);  // slot 1 is not switched off
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(1, 3), Switch(2, 3)));
  // The index names the slot switched on last. Both were given mode 3, but only slot 2 can now be
  // switched off through it.
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 2);
  PlaybackSwitchAudio(1, 0, 0);  // not the current one: nothing
  PlaybackSwitchAudio(2, 0, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Switch(2, 2)));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);

  PlaybackSwitchAudio(2, 1, 1);  // setDefault sets the enable flag too
  EXPECT_TRUE(rewindor::testing::AudioEnabled());
  PlaybackSwitchAudio(2, 0, 1);
  EXPECT_FALSE(rewindor::testing::AudioEnabled());
  // Index 0 names no slot and reaches the enable flag without the third argument.
  PlaybackSwitchAudio(0, 1, 0);
  EXPECT_TRUE(rewindor::testing::AudioEnabled());
}

TEST_F(DisplayAudioTest, AudioSwitchedOffMakesLaterFilesOpenSilent) {
  PlaybackSwitchAudio(0, 0, 0);
  EXPECT_FALSE(rewindor::testing::AudioEnabled());
  const int index = StartSlot({folder.DataFile("a.qiv", kVideoWithAudio)}, 1, 0, 1);
  ASSERT_NE(index, 0);
  // The slot asked for the audio and its file has it, so the silent open comes from the enable
  // flag alone.
  EXPECT_EQ(engine.OpenRequests().back().audioMode, REWINDOR_AUDIO_OFF);
  EXPECT_EQ(PlaybackbHasAudio(index), 1);  // the file has audio; it is just not played
  // The flag belongs to the process rather than to the slot, so it is switched back on at the end.
  PlaybackSwitchAudio(0, 1, 0);
}

TEST_F(DisplayAudioTest, DownloadAudioOnAndOff) {
  RewindorDownloadRequest request{};
  request.show = 1;
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 1, 0), 1);
  // The third argument of the start asked for audio, so the download holds the index before any
  // switch call.
  ASSERT_EQ(rewindor::testing::CurrentAudioIndex(), REWINDOR_DOWNLOAD_INDEX);
  engine.TakeCommands();
  PlaybackSwitchAudio(REWINDOR_DOWNLOAD_INDEX, 0, 0);
  // Without its audio the download stays visible: mode 2, not 0.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("downloadSwitchDisplay(2, 0, 0, 0)"));
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), 0);
  PlaybackSwitchAudio(REWINDOR_DOWNLOAD_INDEX, 1, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("downloadSwitchDisplay(3, 0, 0, 0)"));
  EXPECT_EQ(PlaybackbHasAudio(REWINDOR_DOWNLOAD_INDEX), 1);
  EXPECT_EQ(PlaybackbHasAudio(18), 0);
}

TEST_F(DisplayAudioTest, VolumeSettings) {
  EXPECT_EQ(SetAudioVolume(0x7FFF0000 | 1000), 1);
  // Only the low 16 bits of the argument count, and they fill both halves of the setting: 0x7FFF
  // is dropped and 1000 gives 1000 * 65536 + 1000 = 65,537,000.
  EXPECT_EQ(rewindor::testing::AudioVolume(), (1000u << 16) | 1000u);
  // Setting a volume does not switch the volume control on; that takes its own call.
  EXPECT_FALSE(rewindor::testing::VolumeControl());
  EXPECT_EQ(SetVolumeCtrl(1), 1);
  EXPECT_TRUE(rewindor::testing::VolumeControl());
}

}  // namespace
}  // namespace rewindor::testing
