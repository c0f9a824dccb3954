// The library's start and end, the registration of the host's window and
// callbacks, and the creation and reuse of play slots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using LifecycleTest = PlaybackTest;

// A repeated initialisation answers 1 but takes nothing over: the second engine is not even
// registered. The fixture has already set the window and callbacks, so the setters answer 0.
TEST_F(LifecycleTest, SecondInitialisationKeepsTheFirstEngineDatabaseAndCallbacks) {
  FakeEngine other;
  MessageWindow otherWindow;
  EXPECT_EQ(PlaybackDllInitail(nullptr, other.engine()), 1);
  EXPECT_FALSE(other.Registered());

  PlayLog otherPlays;
  const RewindorPlayCallbackPair otherPair = otherPlays.Pair();
  EXPECT_EQ(PlaybackSetPlayCallback(&otherPair), 0);
  EXPECT_EQ(RegMsgHwnd(otherWindow.hwnd()), 0);

  // A file that cannot be opened is still marked through the first database
  // and reported to the first play callback.
  EXPECT_EQ(StartSlot({folder.Path("missing.qiv")}, 0), 0);
  // The one statement reaches the database given at the first initialisation, although the second
  // call passed null for it.
  EXPECT_EQ(database.TakeStatements().size(), 1u);
  EXPECT_THAT(other.Commands(), IsEmpty());
  EXPECT_THAT(otherPlays.Take(), IsEmpty());

  // The failed start released its slot, so index 1 is free again and the next start gets it.
  EXPECT_EQ(StartSlot(Files(1)), 1);
  EXPECT_THAT(engine.OpenedPaths(), ElementsAre(folder.Path("rec0.qiv")));
}

TEST_F(LifecycleTest, SlotsTakeTheLowestFreeIndexUpToSixteen) {
  std::vector<int> indexes;
  // One attempt more than there are slots: the seventeenth returns null and is recorded as 0.
  for (int k = 0; k < 17; ++k) {
    int index = -1;
    RewindorPlaySlot* slot = PlaybackInitial(1, &index, 1, 0, 0);
    indexes.push_back(slot ? index : 0);
  }
  EXPECT_THAT(indexes, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0));
  EXPECT_EQ(PlaybackGetCount(), 16);

  // With 1 as second argument the stop also releases the slot. That leaves a gap at 3, which the
  // next creation fills before any higher index.
  EXPECT_EQ(PlaybackStop(3, 1), 1);
  EXPECT_EQ(PlaybackGetFileName(3), nullptr);
  EXPECT_EQ(PlaybackGetCount(), 15);
  int index = 0;
  ASSERT_NE(PlaybackInitial(1, &index, 1, 0, 0), nullptr);
  EXPECT_EQ(index, 3);
}

TEST_F(LifecycleTest, CountFollowsCreationAndRelease) {
  // The index pointer is optional. Releasing slot 2 does not move the others, so callers can go on
  // using indexes 1 and 3.
  for (int k = 0; k < 3; ++k) ASSERT_NE(PlaybackInitial(2, nullptr, 1, 0, 0), nullptr);
  PlaybackStop(2, 1);
  EXPECT_EQ(PlaybackGetCount(), 2);
  EXPECT_NE(PlaybackGetFileName(1), nullptr);
  EXPECT_EQ(PlaybackGetFileName(2), nullptr);
  EXPECT_NE(PlaybackGetFileName(3), nullptr);
}

TEST_F(LifecycleTest, NewSlotHoldsItsSettingsAndAnEmptyLinkedPlayList) {
  int index = 0;
  // The entry count is capped at 256, so a request for 300 gives entries 0 to 255, with the last
  // one ending the list.
  RewindorPlaySlot* slot = PlaybackInitial(300, &index, 2, 41, 7);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->entryCount, 256);
  EXPECT_EQ(slot->kind, 2);
  EXPECT_EQ(slot->logId, 41);
  EXPECT_EQ(slot->streamSelector, 7);
  EXPECT_EQ(slot->timeRange, 0);
  EXPECT_EQ(slot->open, 0);
  EXPECT_EQ(slot->shown, 0);
  ASSERT_NE(slot->openRequest, nullptr);
  EXPECT_EQ(slot->firstEntry, slot->entries[0]);
  EXPECT_EQ(slot->lastEntry, slot->entries[255]);
  for (int k = 0; k < 256; ++k) {
    const RewindorListEntry* entry = slot->entries[k];
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->next, k < 255 ? slot->entries[k + 1] : nullptr);
    // Compares the whole buffer, not just the first byte, so a path copied in without its
    // terminator would still end as long as it is shorter than the buffer.
    EXPECT_EQ(std::string(entry->path, DVR_PATH_SIZE), std::string(DVR_PATH_SIZE, '\0'));
  }

  // A selector of 0 or less leaves the slot's selector at 0.
  RewindorPlaySlot* second = PlaybackInitial(0, nullptr, 1, 0, -3);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->streamSelector, 0);
  EXPECT_EQ(second->entryCount, 0);
  EXPECT_EQ(second->firstEntry, nullptr);
}

TEST_F(LifecycleTest, WindowAndCallbacksAreSetOnce) {
  MessageWindow second;
  EXPECT_EQ(RegMsgHwnd(second.hwnd()), 0);
  DisplayLog otherDisplays;
  const RewindorDisplayCallbackPair otherDisplay = otherDisplays.Pair();
  EXPECT_EQ(PlaybackSetCallback(&otherDisplay), 0);
  EXPECT_EQ(PlaybackSetCallback(nullptr), 0);
  EXPECT_EQ(PlaybackSetPlayCallback(nullptr), 0);

  const int index = StartSlot(Files(1));
  ASSERT_NE(index, 0);
  engine.Frame(index, PictureFrame());
  EXPECT_EQ(displays.Take().size(), 1u);
  EXPECT_THAT(otherDisplays.Take(), IsEmpty());
  // Picture and error must both arrive at the receivers registered first; the refused ones stay
  // empty.
  PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_FILE_ERROR);
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_ERROR, index)));
  EXPECT_THAT(second.Take(), IsEmpty());
}

TEST_F(LifecycleTest, CloseReleasesEverySlotAndClosesOpenFiles) {
  const int playing = StartSlot(Files(1, "a"));
  int idle = 0;
  // This slot is created but not started, so closing the library releases it without sending
  // closeFile for it.
  NewSlot({folder.DataFile("b.qiv")}, &idle);
  RewindorDownloadRequest request{};
  std::strcpy(request.targetPath, "/down/ch02_0902.qiv");
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  // Drops the open and start commands, so that the next check sees only what closing sends.
  engine.TakeCommands();

  EXPECT_EQ(PlaybackDllClose(), 1);
  // Only the open file is closed; the download is the engine's to finish.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("closeFile(" + std::to_string(playing) + ")"));
  EXPECT_EQ(PlaybackGetCount(), 0);
  EXPECT_EQ(PlaybackGetFileName(playing), nullptr);
  // Closing again, with nothing left to release, also answers 1.
  EXPECT_EQ(PlaybackDllClose(), 1);

  // The engine is kept for a later initialisation.
  EXPECT_EQ(PlaybackDllInitail(nullptr, nullptr), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("registerCallbacks()"));
  // Index 1 shows that the slots start over after the close, and that the kept engine can open
  // files again.
  EXPECT_EQ(StartSlot(Files(1, "c")), 1);
}

TEST_F(LifecycleTest, RecorderModuleIsAskedBeforeEveryOpen) {
  // Counted from here, because earlier calls may have been made. The list holds two files but the
  // start opens only one, hence one more call.
  const int before = recorder.FileNameCalls();
  ASSERT_NE(StartSlot(Files(2)), 0);
  EXPECT_EQ(recorder.FileNameCalls(), before + 1);
}

// Without the fixture: the library as a fresh process sees it.
TEST(LifecycleFresh, InitialisingWithoutEngineOrDatabaseWorksAndMarksNothing) {
  // The engine outlives PlaybackDllClose, so without this reset the test could find one kept from
  // an earlier test.
  rewindor::testing::ResetProcessState();
  TestDatabaseModule database;  // loaded, but not given to the library
  RecordingFolder folder;
  ASSERT_EQ(PlaybackDllInitail(nullptr, nullptr), 1);
  int index = 0;
  RewindorPlaySlot* slot = PlaybackInitial(1, &index, 1, 0, 0);
  ASSERT_NE(slot, nullptr);
  std::strcpy(slot->entries[0]->path, folder.DataFile("a.qiv").c_str());
  const int32_t noAudio = 0;
  int32_t position = 0;
  // The file exists, so the failure comes from the missing engine alone. The failed start still
  // releases the slot, which brings the count to 0.
  EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 0), 0);  // no engine to open it
  EXPECT_EQ(PlaybackGetCount(), 0);
  EXPECT_TRUE(database.TakeStatements().empty());
  PlaybackDllClose();
}

TEST(LifecycleFresh, RefusedRegistrationLeavesTheLibraryUninitialised) {
  rewindor::testing::ResetProcessState();
  FakeEngine engine;
  engine.SetRegisterAnswer(0);
  EXPECT_EQ(PlaybackDllInitail(nullptr, engine.engine()), 0);
  // After the refusal the library behaves as if it had not been initialised, yet it remembers the
  // engine, which is why the later call may pass null.
  EXPECT_EQ(PlaybackInitial(1, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(PlaybackGetCount(), 0);

  engine.SetRegisterAnswer(1);
  EXPECT_EQ(PlaybackDllInitail(nullptr, nullptr), 1);  // the kept engine, asked again
  EXPECT_TRUE(engine.Registered());
  PlaybackDllClose();
  // The engine is a local object and the library keeps it across a close; the reset drops it
  // before it goes out of scope.
  rewindor::testing::ResetProcessState();
}

TEST(LifecycleFresh, PairWithoutAFunctionRegistersNothing) {
  rewindor::testing::ResetProcessState();
  ASSERT_EQ(PlaybackDllInitail(nullptr, nullptr), 1);
  PlayLog plays;
  DisplayLog displays;
  const RewindorPlayCallbackPair noPlay{nullptr, &plays};
  const RewindorDisplayCallbackPair noDisplay{nullptr, &displays};
  // A context without a function is refused, and the refusal does not use up the single
  // registration: the complete pairs below are still accepted.
  EXPECT_EQ(PlaybackSetPlayCallback(&noPlay), 0);
  EXPECT_EQ(PlaybackSetCallback(&noDisplay), 0);
  const RewindorPlayCallbackPair play = plays.Pair();
  const RewindorDisplayCallbackPair display = displays.Pair();
  EXPECT_EQ(PlaybackSetPlayCallback(&play), 1);
  EXPECT_EQ(PlaybackSetCallback(&display), 1);
  PlaybackDllClose();
}

TEST(LifecycleFresh, ExportsDoNothingBeforeInitialisation) {
  rewindor::testing::ResetProcessState();
  // The values 5 and 9 tell a written result from an untouched one: PlaybackPlayNext and
  // PlaybackPlayLast clear the flag even when they fail, while PlaybackGetStatus leaves state at
  // 9.
  int flag = 5;
  uint8_t state = 9;
  DvrDownloadStatus status{};
  RewindorDownloadRequest request{};
  const int32_t one = 1;
  EXPECT_EQ(PlaybackInitial(1, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(PlaybackGetFileName(1), nullptr);
  EXPECT_EQ(PlaybackGetCount(), 0);
  EXPECT_EQ(RegMsgHwnd(nullptr), 0);
  EXPECT_EQ(PlaybackStart(1, nullptr, &one, 0, nullptr, 1), 0);
  EXPECT_EQ(PlaybackPlay(1), 0);
  EXPECT_EQ(PlaybackPause(1), 0);
  EXPECT_EQ(PlaybackFast(17), 0);
  EXPECT_EQ(PlaybackRewind(17), 0);
  EXPECT_EQ(PlaybackStop(1, 1), 0);
  EXPECT_EQ(PlaybackSetPos(1, 5), 0);
  EXPECT_EQ(PlayImageFlip(1, 1), 0);
  EXPECT_EQ(PlaybackSnapshot(1), 0);
  EXPECT_EQ(PlaybackGetStatus(1, &state, nullptr, nullptr), 0);
  EXPECT_EQ(state, 9);
  EXPECT_EQ(PlaybackSetStatus(1), 0);
  EXPECT_EQ(PlaybackPlayNext(1, 1, &flag), 0);
  EXPECT_EQ(flag, 0);
  // Set again because the call before has cleared it; otherwise the next check would prove
  // nothing.
  flag = 5;
  EXPECT_EQ(PlaybackPlayLast(1, &flag), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(PlaybackChangeFile(1, "a", &flag), 0);
  EXPECT_EQ(PlaybackIsFileInList("a"), 0);
  EXPECT_EQ(PlaybackHandleError(1, 1), 0);
  EXPECT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 0);
  EXPECT_EQ(PlaybackGetDownloadInfo(&status), 0);
  EXPECT_EQ(PlaybackIsFileInDL(""), 0);
  EXPECT_EQ(PlaybackbHasAudio(1), 0);
  EXPECT_EQ(SetAudioVolume(1000), 0);
  EXPECT_EQ(SetVolumeCtrl(1), 0);
  // Calls the status callback directly for the download index, with the text's address passed as a
  // number; with no download it answers 0.
  EXPECT_EQ(QIVPB_GetCallError(17, 5, reinterpret_cast<long>("Status=normal"), 0), 0);
  // These two return nothing, so the test can only show that they come back and leave audio
  // enabled.
  PlaybackSwitchdisplay(1, 0, 0, 1);
  PlaybackSwitchAudio(0, 0, 0);
  EXPECT_TRUE(rewindor::testing::AudioEnabled());
  EXPECT_EQ(PlaybackDllClose(), 1);
}

}  // namespace
}  // namespace rewindor::testing
