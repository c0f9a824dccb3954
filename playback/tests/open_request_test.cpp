// Starting a play list and opening its files: what the engine is asked to
// open (audio, recording, time range offsets, motion), and what happens when
// a file cannot be played.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>

#include "playback/src/testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using OpenRequestTest = PlaybackTest;

// Audio is asked for only if three things agree: the stream kind has it, the slot selects it and
// it is switched on. Whether the slot is capable of audio depends on the stream kind alone, so the
// fourth and fifth cases are capable but open silent.
TEST_F(OpenRequestTest, RequestCarriesPathSelectorAndTheAudioOfTheSlotThatHasIt) {
  struct Case {
    uint8_t streamKind;
    int32_t audioSelect;
    bool audioEnabled;
    int audioMode;     // of the request
    int noAudio;       // of the slot
    int audioIndex;    // after the open
  };
  // An audio index of 1 is the index of the slot under test, and 0 means that no slot has the
  // audio. This counts on each case getting slot 1 again after the release at the end of the loop.
  const Case cases[] = {
      {kVideoWithAudio, 1, true, REWINDOR_AUDIO_ON, 0, 1},
      {5, 1, true, REWINDOR_AUDIO_ON, 0, 1},
      {8, 1, true, REWINDOR_AUDIO_ON, 0, 1},
      {kVideoWithAudio, 0, true, REWINDOR_AUDIO_OFF, 0, 0},  // opens silent: no audio index
      {kVideoWithAudio, 1, false, REWINDOR_AUDIO_OFF, 0, 0},  // selected, but opened silent
      {kVideoOnly, 1, true, REWINDOR_AUDIO_OFF, 1, 0},
      {7, 0, true, REWINDOR_AUDIO_OFF, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stream kind " + std::to_string(c.streamKind) + ", select " + std::to_string(c.audioSelect));
    // The switch is not part of a slot and outlives the release, so each case sets it, and it is
    // turned on again after the loop for later tests.
    PlaybackSwitchAudio(0, c.audioEnabled, 0);
    int index = 0;
    // The last argument, 9, is the stream selector, which comes back unchanged in the open
    // request.
    RewindorPlaySlot* slot = PlaybackInitial(1, &index, 1, 0, 9);
    const std::string path = folder.DataFile("kind.qiv", c.streamKind);
    std::strcpy(slot->entries[0]->path, path.c_str());
    int32_t position = 0;
    ASSERT_EQ(PlaybackStart(index, nullptr, &c.audioSelect, 0, &position, 1), 1);

    const RewindorOpenRequest request = engine.OpenRequests().back();
    EXPECT_STREQ(request.filePath, path.c_str());
    EXPECT_EQ(request.streamSelector, 9);
    EXPECT_EQ(request.audioMode, c.audioMode);
    EXPECT_EQ(request.one, 1);
    EXPECT_EQ(request.direction, 0);
    EXPECT_EQ(request.speedLevel, 0);
    EXPECT_EQ(request.recording, 0);
    EXPECT_EQ(request.startOffset, 0u);
    EXPECT_EQ(request.endOffset, 0u);
    // The two fields are kept as opposites: a slot with noAudio 0 has audioCapable 1.
    EXPECT_EQ(slot->noAudio, c.noAudio);
    EXPECT_EQ(slot->audioCapable, 1 - c.noAudio);
    EXPECT_EQ(PlaybackbHasAudio(index), 1 - c.noAudio);
    EXPECT_EQ(rewindor::testing::CurrentAudioIndex(), c.audioIndex);
    EXPECT_EQ(slot->open, 1);
    EXPECT_EQ(slot->shown, 1);
    PlaybackStop(index, 1);
  }
  PlaybackSwitchAudio(0, 1, 0);
}

TEST_F(OpenRequestTest, StartWithAutoAdvanceSkipsAMissingFirstFile) {
  std::vector<std::string> paths = Files(3);
  std::filesystem::remove(paths[0]);
  int index = 0;
  RewindorPlaySlot* slot = NewSlot(paths, &index);
  int32_t position = 0;
  const int32_t noAudio = 0;
  // `position` is read and written: 0 asks for the first file, and 1 comes back because that is
  // where the file that plays was listed.
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0x70001234, &position, 1), 1);
  EXPECT_EQ(position, 1);
  EXPECT_STREQ(slot->currentPath, paths[1].c_str());
  EXPECT_EQ(slot->autoAdvance, 1);
  EXPECT_EQ(slot->shown, 1);
  EXPECT_THAT(engine.OpenedPaths(), ElementsAre(paths[1]));
  // The window hears of the move although this is a start, because the slot does not play the
  // entry it was asked to.
  EXPECT_THAT(window.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_MOVED, index)));
  // The low 16 bits of the volume argument are used for both halves, and the high 16 bits are
  // ignored: 0x70001234 becomes 0x12341234.
  EXPECT_EQ(rewindor::testing::AudioVolume(), 0x12341234u);
  // The file that could not be opened is marked.
  ASSERT_EQ(database.TakeStatements().size(), 1u);
}

TEST_F(OpenRequestTest, StartWithoutAutoAdvanceReleasesTheSlotWhenItsFileFails) {
  int index = 0;
  // Path only names a file, while DataFile also writes one. The second entry could be played, but
  // without auto-advance it is not tried.
  NewSlot({folder.Path("gone.qiv"), folder.DataFile("b.qiv")}, &index);
  int32_t position = 1;  // not used without auto-advance: the current entry is 0
  const int32_t noAudio = 0;
  EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 0), 0);
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
  EXPECT_EQ(PlaybackGetCount(), 0);
  EXPECT_THAT(engine.OpenedPaths(), IsEmpty());

  // An empty list does not start, and the slot stays.
  NewSlot({}, &index);
  EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 0);
  EXPECT_NE(PlaybackGetFileName(index), nullptr);
}

TEST_F(OpenRequestTest, RefusedFileIsMarkedReportedAndTheSlotReleased) {
  const std::vector<std::string> paths = Files(1);
  engine.RefuseOpen(paths[0]);
  int index = 0;
  // Kind 2 and ID 77 choose the statement checked below: the downloadlog row with ID 77 is marked.
  NewSlot(paths, &index, 2, 77);
  int32_t position = 0;
  const int32_t noAudio = 0;
  // Auto-advance is on, but the refused file is the only one, so there is nothing to move to and
  // the slot is released.
  EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 0);
  const std::vector<PlayReport> reports = plays.Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, index);
  EXPECT_EQ(reports[0].code, REWINDOR_PLAY_OPEN_FAILED);
  // The slot is gone by the time the report is read, so the report has to hold its own copy of the
  // path.
  EXPECT_EQ(reports[0].slotPath, paths[0]);
  EXPECT_THAT(database.TakeStatements(),
              ElementsAre(Statement{"UPDATE downloadlog SET Error=TRUE, ErrorFile='" + paths[0] + "' WHERE ID=77", 1}));
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
}

TEST_F(OpenRequestTest, StartingAnOpenSlotAgainClosesItsFileFirst) {
  const int index = StartSlot(Files(2), 0);
  engine.TakeCommands();
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 0), 1);
  const std::string i = std::to_string(index);
  // The close must come first, since the engine is given the same slot index for both files.
  EXPECT_THAT(engine.TakeCommands(),
              ElementsAre("closeFile(" + i + ")", "openFile(" + i + ", " + folder.Path("rec0.qiv") + ", 0, 0)"));
}

TEST_F(OpenRequestTest, StartReplacesTheHostWindow) {
  MessageWindow other;
  int index = 0;
  NewSlot(Files(1), &index);
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, other.hwnd(), &noAudio, 0, &position, 0), 1);
  // A file error is used because it sends one message and leaves the slot where it is.
  PlaybackHandleError(static_cast<uint8_t>(index), REWINDOR_EVENT_FILE_ERROR);
  EXPECT_THAT(other.Take(), ElementsAre(SlotMessage(REWINDOR_SLOT_ERROR, index)));
  EXPECT_THAT(window.Take(), IsEmpty());
}

// Index records at 10:00:00, 10:00:05 and 10:00:10.
void WriteIndex(const RecordingFolder& folder, const std::string& path, uint32_t base) {
  folder.Index(path, {{At(10, 0, 0), base + 100}, {At(10, 0, 5), base + 200}, {At(10, 0, 10), base + 300}});
}

// Both ends lie between index records. The start goes forward from 10:00:03 to the record at
// 10:00:05, and the end goes back from 10:00:07 to that same record, so both become base + 200.
void SetRange(RewindorPlaySlot* slot) {
  slot->timeRange = 1;
  slot->rangeStart = At(10, 0, 3);
  slot->rangeEnd = At(10, 0, 7);
  slot->hasRangeEnd = 1;
}

TEST_F(OpenRequestTest, TimeRangeOnAOneFileListCutsBothEnds) {
  const std::vector<std::string> paths = Files(1);
  WriteIndex(folder, paths[0], 0);
  int index = 0;
  RewindorPlaySlot* slot = NewSlot(paths, &index);
  SetRange(slot);
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 1);
  const RewindorOpenRequest request = engine.OpenRequests().back();
  EXPECT_EQ(request.startOffset, 200u);
  EXPECT_EQ(request.endOffset, 200u);
  // The slot keeps the offsets as well as passing them on in the request.
  EXPECT_EQ(slot->startOffset, 200u);
  EXPECT_EQ(slot->endOffset, 200u);
}

TEST_F(OpenRequestTest, TimeRangeWithoutAnIndexMarksTheFileAndDoesNotPlayIt) {
  const std::vector<std::string> paths = Files(1);
  int index = 0;
  // No index is written for this file, so the times of the range cannot be turned into offsets.
  SetRange(NewSlot(paths, &index));
  int32_t position = 0;
  const int32_t noAudio = 0;
  EXPECT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 0);
  // The failure comes before the engine is asked, yet the file is marked and reported with the
  // same code as one the engine refuses.
  EXPECT_THAT(engine.OpenedPaths(), IsEmpty());
  EXPECT_EQ(database.TakeStatements().size(), 1u);
  const std::vector<PlayReport> reports = plays.Take();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].code, REWINDOR_PLAY_OPEN_FAILED);
  EXPECT_EQ(PlaybackGetFileName(index), nullptr);
}

TEST_F(OpenRequestTest, TimeRangeOnALongerListCutsOnlyTheFirstAndLastFiles) {
  const std::vector<std::string> paths = Files(3);
  // The offsets start at 0, 1000 and 2000, so the third file's record at 10:00:05 has the offset
  // 2200.
  for (uint32_t k = 0; k < 3; ++k) WriteIndex(folder, paths[k], 1000 * k);
  int index = 0;
  SetRange(NewSlot(paths, &index));
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 1);
  ASSERT_EQ(PlaybackPlayNext(index, 1, nullptr), 1);
  ASSERT_EQ(PlaybackPlayNext(index, 1, nullptr), 1);
  const std::vector<RewindorOpenRequest> requests = engine.OpenRequests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].startOffset, 200u);
  EXPECT_EQ(requests[0].endOffset, 200u);
  // The middle file has an index too, and a cut would show as 1200. Zero means that it is opened
  // whole.
  EXPECT_EQ(requests[1].startOffset, 0u);
  EXPECT_EQ(requests[1].endOffset, 0u);
  EXPECT_EQ(requests[2].startOffset, 2200u);
  EXPECT_EQ(requests[2].endOffset, 2200u);
}

TEST_F(OpenRequestTest, FileBeingRecordedOpensWithoutOffsets) {
  const std::vector<std::string> paths = Files(1);  // no index: a range would need one
  int index = 0;
  RewindorPlaySlot* slot = NewSlot(paths, &index);
  // The range would make the start fail for want of an index. The start succeeds because a file
  // that is still being recorded is opened without looking up the range.
  SetRange(slot);
  // The recorder names the file by a prefix, in other letter case, and fills
  // its whole buffer.
  std::string named = paths[0].substr(0, paths[0].size() - 4);
  for (char& c : named) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  recorder.SetFile(index, named);
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 1);
  const RewindorOpenRequest request = engine.OpenRequests().back();
  EXPECT_EQ(request.recording, 1);
  EXPECT_EQ(request.startOffset, 0u);
  EXPECT_EQ(request.endOffset, 0u);

  // Another slot's recording does not count.
  recorder.SetFile(index, "");
  recorder.SetFile(index + 1, paths[0]);
  PlaybackStop(index, 1);
  // The released index is given out again. That matters here because the recorder's files are set
  // by slot index.
  EXPECT_EQ(StartSlot({folder.DataFile("other.qiv")}), index);
  EXPECT_EQ(engine.OpenRequests().back().recording, 0);
}

TEST_F(OpenRequestTest, MovingOnKeepsTheMotionUnlessRestarted) {
  const std::vector<std::string> paths = Files(3);
  int index = StartSlot(paths);
  PlaybackRewind(index);
  PlaybackRewind(index);
  // The first rewind starts at level 0, so three of them give level 2.
  PlaybackRewind(index);  // fast backward, level 2
  // The second argument asks for a restart. With 0 the next file is opened with the direction and
  // level the slot had; with 1, below, it starts forward at normal speed.
  ASSERT_EQ(PlaybackPlayNext(index, 0, nullptr), 1);
  RewindorOpenRequest request = engine.OpenRequests().back();
  EXPECT_EQ(request.direction, 1);
  EXPECT_EQ(request.speedLevel, 2);

  ASSERT_EQ(PlaybackPlayNext(index, 1, nullptr), 1);
  request = engine.OpenRequests().back();
  EXPECT_EQ(request.direction, 0);
  EXPECT_EQ(request.speedLevel, 0);
  // Nines are values the call should not give back, so the zeros below prove that all three were
  // written.
  uint8_t state = 9, previous = 9, level = 9;
  PlaybackGetStatus(index, &state, &previous, &level);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(level, 0);
}

}  // namespace
}  // namespace rewindor::testing
