// Moving through play lists (next, previous, by name) across missing and
// refused files, with and without looping; the host's answers to engine
// events; and the marking of faulty files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>

#include "playback/src/faulty_files.h"
#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The tests compare the engine's recorded commands as text, so the fixture keeps the file paths it
// started with. ThreeFiles must run before Open, because it fills the `paths` that Open reads
// from.
class NavigationTest : public PlaybackTest {
 protected:
  // A running slot over three files, on entry `current`.
  int ThreeFiles(int current, bool loop) {
    paths = Files(3);
    int index = 0;
    RewindorPlaySlot* slot = NewSlot(paths, &index);
    // Set on the slot before the start, because neither NewSlot nor PlaybackStart is given a loop
    // setting here.
    slot->loop = loop ? 1 : 0;
    int32_t position = current;
    const int32_t noAudio = 0;
    // The last argument turns auto-advance on, which is what makes `position` count: with it, the
    // slot starts on entry `current` instead of entry 0.
    EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 1);
    // Drops the commands and messages of the start itself, so that a test sees just what its own
    // calls cause.
    engine.TakeCommands();
    window.Take();
    return index;
  }
  // `entry` is a place in `paths`, not in the slot's list. The two differ once the slot has
  // dropped a missing file, so tests go on naming files by their first numbering.
  std::string Open(int index, int entry) const {
    return "openFile(" + std::to_string(index) + ", " + paths[static_cast<size_t>(entry)] + ", 0, 0)";
  }
  static std::string Close(int index) { return "closeFile(" + std::to_string(index) + ")"; }

  std::vector<std::string> paths;
};

TEST_F(NavigationTest, NextOnTheLastEntryWithoutLoopStaysOnIt) {
  const int index = ThreeFiles(2, false);
  // Starts with the opposite of the expected value, so that the check proves the call wrote it.
  // The other flags in these tests are preset for the same reason.
  int atLast = 0;
  EXPECT_EQ(PlaybackPlayNext(index, 1, &atLast), 0);
  EXPECT_EQ(atLast, 1);
  // No closeFile either: being on the last entry has to be noticed before the playing file is
  // closed, or the slot would be left with nothing open.
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
  EXPECT_EQ(PlaybackGetFileName(index)->open, 1);
  EXPECT_EQ(PlaybackGetFileName(index)->currentEntry, 2);
}

TEST_F(NavigationTest, NextOnTheLastEntryOfALoopWrapsAround) {
  const int index = ThreeFiles(2, true);
  int atLast = 1;
  EXPECT_EQ(PlaybackPlayNext(index, 1, &atLast), 1);
  EXPECT_EQ(atLast, 0);
  // From entry 2 of 3 the next one is entry 0. The old file is closed before the new one is
  // opened.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 0)));
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_MOVED, index)));
}

// A missing file leaves the list for good, and the entries behind it move up. With files 0, 1 and
// 2 and file 1 deleted, the list becomes 0, 2, and the file that now plays is entry 1.
TEST_F(NavigationTest, NextDropsADeletedFileAndPlaysTheOneAfterIt) {
  const int index = ThreeFiles(0, false);
  std::filesystem::remove(paths[1]);
  EXPECT_EQ(PlaybackPlayNext(index, 1, nullptr), 1);
  // The engine is never asked for the deleted file: it is found missing before an open is sent.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2)));
  const RewindorPlaySlot* slot = PlaybackGetFileName(index);
  EXPECT_EQ(slot->entryCount, 2);
  EXPECT_EQ(slot->currentEntry, 1);
  EXPECT_STREQ(slot->entries[1]->path, paths[2].c_str());
  // The entries are held both in an array and as a chain through `next`, with `lastEntry` as its
  // tail. A drop has to mend all three and clear the array place that falls free.
  EXPECT_EQ(slot->entries[0]->next, slot->entries[1]);
  EXPECT_EQ(slot->lastEntry, slot->entries[1]);
  EXPECT_EQ(slot->entries[2], nullptr);
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_MOVED, index)));
}

TEST_F(NavigationTest, NextWhenTheEngineRefusesEveryRemainingFile) {
  const int index = ThreeFiles(0, false);
  engine.RefuseOpen(paths[1]);
  engine.RefuseOpen(paths[2]);
  int atLast = 1;
  EXPECT_EQ(PlaybackPlayNext(index, 1, &atLast), 0);
  // The flag tells where the call began, not why it failed. It began on entry 0, so a 0 result
  // with a 0 flag means that later files existed but none would play.
  EXPECT_EQ(atLast, 0);
  // The playing file is closed once, before the first try. A refused open leaves nothing to close,
  // so no closeFile stands between the two opens.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 1), Open(index, 2)));
  // Each refused file gets its own database mark and its own report, in the order in which the
  // files were tried.
  const std::vector<Statement> marked = database.TakeStatements();
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_NE(marked[0].text.find(paths[1]), std::string::npos);
  EXPECT_NE(marked[1].text.find(paths[2]), std::string::npos);
  const std::vector<PlayReport> reports = plays.Take();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].slotPath, paths[1]);
  EXPECT_EQ(reports[1].slotPath, paths[2]);
  EXPECT_EQ(PlaybackGetFileName(index)->entryCount, 3);  // refused files stay listed
  EXPECT_EQ(PlaybackGetFileName(index)->open, 0);
}

TEST_F(NavigationTest, LoopingNextTriesEveryEntryOnceAndDropsMissingOnes) {
  const int index = ThreeFiles(1, true);
  // The walk starts after entry 1 and wraps, so the missing file is met between the two refused
  // ones. The drop then happens in the middle of the walk and must neither skip a file nor try one
  // twice.
  std::filesystem::remove(paths[0]);
  engine.RefuseOpen(paths[1]);
  engine.RefuseOpen(paths[2]);
  EXPECT_EQ(PlaybackPlayNext(index, 1, nullptr), 0);
  // 2 refused, 0 missing (dropped), then 1 refused: each tried once.
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2), Open(index, 1)));
  // Only the missing file is taken out; the two refused ones stay listed, as they do without a
  // loop.
  EXPECT_EQ(PlaybackGetFileName(index)->entryCount, 2);
}

TEST_F(NavigationTest, PreviousWithoutLoopStopsAtTheFirstEntry) {
  const int index = ThreeFiles(2, false);
  engine.RefuseOpen(paths[1]);
  engine.RefuseOpen(paths[0]);
  int atFirst = 1;
  EXPECT_EQ(PlaybackPlayLast(index, &atFirst), 0);
  // The call began on entry 2, so it was not at the first entry, although every earlier file then
  // failed.
  EXPECT_EQ(atFirst, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 1), Open(index, 0)));

  // The failed walk leaves entry 0 as the current one. A second call therefore finds itself at the
  // first entry and reports that through the flag.
  atFirst = 0;
  EXPECT_EQ(PlaybackPlayLast(index, &atFirst), 0);  // on entry 0 now
  EXPECT_EQ(atFirst, 1);
}

TEST_F(NavigationTest, PreviousInALoopGoesOnAtTheEnd) {
  const int index = ThreeFiles(0, true);
  // The flag pointer may be null. From entry 0 a loop goes back to entry 2.
  EXPECT_EQ(PlaybackPlayLast(index, nullptr), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2)));

  // File 2 is playing now. Once file 1 is dropped, file 2 is entry 1 of two, so going back past
  // entry 0 wraps round to the very file this call closed. It opens again, and the call succeeds.
  std::filesystem::remove(paths[1]);
  engine.RefuseOpen(paths[0]);
  EXPECT_EQ(PlaybackPlayLast(index, nullptr), 1);  // 1 is dropped, 0 refused, 2 again
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 0), Open(index, 2)));
  EXPECT_EQ(PlaybackGetFileName(index)->entryCount, 2);
}

TEST_F(NavigationTest, ChangeFileStartsAListedFileWithTheAudio) {
  const int index = ThreeFiles(0, false);
  int failed = 1;
  // The file already playing, in other letter case: nothing changes.
  std::string playing = paths[0];
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold.
  for (char& c : playing) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The result is 0 although nothing went wrong: it says that no change was made, and the open
  // file is left alone.
  EXPECT_EQ(PlaybackChangeFile(index, playing.c_str(), &failed), 0);
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());

  // Writes the third file anew with another stream kind. The comparison makes sure that this is
  // the same path the slot already lists.
  ASSERT_EQ(folder.DataFile("rec2.qiv", kVideoWithAudio), paths[2]);  // a file with audio takes the audio
  EXPECT_EQ(PlaybackChangeFile(index, paths[2].c_str(), &failed), 1);
  EXPECT_EQ(failed, 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2)));
  // ThreeFiles started the slot without audio, so it is the change of file that asks for the audio
  // here.
  EXPECT_EQ(engine.OpenRequests().back().audioMode, REWINDOR_AUDIO_ON);
  const RewindorPlaySlot* slot = PlaybackGetFileName(index);
  EXPECT_EQ(slot->currentEntry, 2);
  // ThreeFiles had turned auto-advance on. Choosing a file by name turns it off, so the end of
  // this file will not lead on to another.
  EXPECT_EQ(slot->autoAdvance, 0);
  EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), index);

  // A path not in the list leaves the slot closed.
  EXPECT_EQ(PlaybackChangeFile(index, folder.Path("elsewhere.qiv").c_str(), &failed), 0);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index)));
  EXPECT_EQ(PlaybackGetFileName(index)->open, 0);
  EXPECT_EQ(PlaybackChangeFile(REWINDOR_DOWNLOAD_INDEX, paths[0].c_str(), &failed), 0);
}

TEST_F(NavigationTest, ChangeFileToAFailingFileReleasesTheSlot) {
  const int index = ThreeFiles(0, false);
  engine.RefuseOpen(paths[1]);
  int failed = 0;
  // The result and the flag answer different questions: 1 means the path was found in the list,
  // and `failed` means it could not be opened.
  EXPECT_EQ(PlaybackChangeFile(index, paths[1].c_str(), &failed), 1);
  EXPECT_EQ(failed, 1);
  // Pointers to the slot are no longer valid after such a failure. For a path that is not in the
  // list, the slot is kept.
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
}

TEST_F(NavigationTest, IsFileInListMatchesEntriesThatBeginThePath) {
  int index = 0;
  // The first entry is the beginning of a full path. An empty entry begins every string, so it has
  // to be passed over, or any path at all would match.
  RewindorPlaySlot* slot = NewSlot({"C:\\rec\\ch01", ""}, &index);
  EXPECT_EQ(PlaybackIsFileInList("C:\\rec\\ch01_0902.qiv"), 1);
  EXPECT_EQ(PlaybackIsFileInList("C:\\rec\\ch02_0902.qiv"), 0);  // the empty entry names no file
  // The entry is now the full path in other letter case. It still matches the same path, but not
  // the shorter one below, because the entry must begin the path and not the other way round.
  std::strcpy(slot->entries[0]->path, "c:\\REC\\CH01_0902.QIV");
  EXPECT_EQ(PlaybackIsFileInList("C:\\rec\\ch01_0902.qiv"), 1);
  EXPECT_EQ(PlaybackIsFileInList("C:\\rec\\ch01"), 0);
  EXPECT_EQ(PlaybackIsFileInList(nullptr), 0);
}

// ---- The host's answers to engine events ----

TEST_F(NavigationTest, EndOfFileMovesOnOrStopsAtTheLastFile) {
  const int index = ThreeFiles(1, false);
  // The result 1 means the event was handled. It is also 1 below, where the slot has no later file
  // to go to.
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_END_OF_FILE), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2)));
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_MOVED, index)));

  // Entry 2 is the last one, so the slot stays on it with its file open. It changes its state and
  // tells the window that it is at the end.
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_END_OF_FILE), 1);
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_AT_END, index)));
  EXPECT_EQ(PlaybackGetFileName(index)->playState, REWINDOR_STATE_AT_END);
  EXPECT_EQ(PlaybackGetFileName(index)->open, 1);
}

TEST_F(NavigationTest, EndOfFileEndsTheSlotWhenNoLaterFilePlays) {
  const int index = ThreeFiles(1, false);
  // Moving on closes file 1 and then fails on file 2. The release that follows must notice that
  // nothing is open, or it would send a second closeFile.
  engine.RefuseOpen(paths[2]);
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_END_OF_FILE), 1);
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_RELEASED, index)));
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 2)));  // closed once
}

TEST_F(NavigationTest, StartOfFileMovesBackOrStopsAtTheFirstFile) {
  const int index = ThreeFiles(1, false);
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_START_OF_FILE), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre(Close(index), Open(index, 0)));
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_START_OF_FILE), 1);
  // The window is read once for both events, which also checks the order of the two messages.
  EXPECT_THAT(window.Take(),
              ElementsAre(SlotMessage(REWINDOR_SLOT_MOVED, index), SlotMessage(REWINDOR_SLOT_AT_START, index)));
  EXPECT_EQ(PlaybackGetFileName(index)->playState, REWINDOR_STATE_AT_START);
}

TEST_F(NavigationTest, EventsOnASingleFileListOrWithoutAutoAdvanceStopTheSlotThere) {
  // Each round has one reason of its own to stay: with 0 there are two files but no auto-advance,
  // with 1 there is auto-advance but a single file.
  for (int autoAdvance : {0, 1}) {
    const int index = StartSlot(Files(autoAdvance ? 1 : 2), autoAdvance);
    window.Take();
    engine.TakeCommands();
    PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_END_OF_FILE);
    PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_START_OF_FILE);
    // A file error leaves the slot in place in the error state, unlike the faulty-file event,
    // which ends the slot.
    PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_FILE_ERROR);
    EXPECT_THAT(window.Take(),
                ElementsAre(SlotMessage(REWINDOR_SLOT_AT_END, index), SlotMessage(REWINDOR_SLOT_AT_START, index),
                            SlotMessage(REWINDOR_SLOT_ERROR, index)));
    EXPECT_EQ(PlaybackGetFileName(index)->playState, REWINDOR_STATE_ERROR);
    EXPECT_THAT(engine.TakeCommands(), IsEmpty());
    PlaybackStop(index, 1);
  }
}

TEST_F(NavigationTest, FaultyFileIsMarkedAndItsSlotEnded) {
  const int index = ThreeFiles(0, false);
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_FILE_FAULTY), 1);
  // Kind 1: the recording log's rows of the file (the escaping is tested below).
  EXPECT_THAT(database.TakeStatements(), ElementsAre(Statement{rewindor::FaultyFileStatement(1, 0, paths[0]), 1}));
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_RELEASED, index)));
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
  // The slot has gone with the first event, so the same event is now answered with 0 and nothing
  // is marked again.
  EXPECT_EQ(PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_FILE_FAULTY), 0);
  EXPECT_EQ(PlaybackHandleError(1, 9), 0);
}

TEST_F(NavigationTest, DownloadEventsStopItInPlace) {
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  // Gives the download a state other than plain playing, so that the previous state checked below
  // can be told from a default 0.
  PlaybackFast(REWINDOR_DOWNLOAD_INDEX);
  EXPECT_EQ(PlaybackHandleError(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_END_OF_FILE), 1);
  uint8_t state = 0, previous = 0;
  PlaybackGetStatus(REWINDOR_DOWNLOAD_INDEX, &state, &previous, nullptr);
  EXPECT_EQ(state, REWINDOR_STATE_AT_END);
  EXPECT_EQ(previous, REWINDOR_STATE_FAST_FORWARD);
  EXPECT_EQ(PlaybackHandleError(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_START_OF_FILE), 1);
  PlaybackGetStatus(REWINDOR_DOWNLOAD_INDEX, &state, &previous, nullptr);
  EXPECT_EQ(state, REWINDOR_STATE_AT_START);
  // Each event moves the old state into `previous`, so the second event finds the state that the
  // first one set.
  EXPECT_EQ(previous, REWINDOR_STATE_AT_END);
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_AT_END, REWINDOR_DOWNLOAD_INDEX),
                                         SlotMessage(REWINDOR_SLOT_AT_START, REWINDOR_DOWNLOAD_INDEX)));
  engine.TakeCommands();
  // The download is ended with stopDownload, not with closeFile as a play slot is.
  EXPECT_EQ(PlaybackHandleError(REWINDOR_DOWNLOAD_INDEX, REWINDOR_EVENT_FILE_FAULTY), 1);
  EXPECT_THAT(engine.TakeCommands(), ElementsAre("stopDownload()"));
  EXPECT_THAT(database.TakeStatements(), IsEmpty());  // the download slot has no file of its own to mark
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_RELEASED, REWINDOR_DOWNLOAD_INDEX)));
}

// ---- Faulty-file statements ----

TEST(FaultyFileStatement, MatchesThePathLiterally) {
  // Quotes are doubled, while %, [ and the backslash go in as they are: the path is compared
  // through substr and not as a pattern, so they have no special meaning. Rows match when FileUrl
  // begins with the path. Kind 1 does not use the ID, here 5.
  EXPECT_EQ(rewindor::FaultyFileStatement(1, 5, "/rec/o'neil_100%[1]\\a.qiv"),
            "UPDATE recordlog SET ErrorMark=TRUE WHERE substr(FileUrl, 1, length('/rec/o''neil_100%[1]\\a.qiv')) = "
            "'/rec/o''neil_100%[1]\\a.qiv'");
  EXPECT_EQ(rewindor::FaultyFileStatement(2, 5, "/rec/o'neil_100%.qiv"),
            "UPDATE downloadlog SET Error=TRUE, ErrorFile='/rec/o''neil_100%.qiv' WHERE ID=5");
  // Kind 0 gives the same statement as kind 2, and a negative ID is written out unchanged.
  EXPECT_EQ(rewindor::FaultyFileStatement(0, -3, "x"), "UPDATE downloadlog SET Error=TRUE, ErrorFile='x' WHERE ID=-3");
}

}  // namespace
}  // namespace rewindor::testing
