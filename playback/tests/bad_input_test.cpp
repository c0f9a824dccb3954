// Input the library does not control: status texts and frame records from the
// engine, play lists and records the host filled, names the recorder module
// returns, and indexes of every value. Each gets a clear result or nothing;
// the sanitizer builds turn any overrun into a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <climits>
#include <random>

#include "dvr/platform_testing.h"
#include "playback/tests/support/playback_fixture.h"

namespace rewindor::testing {
namespace {

using ::testing::IsEmpty;

using BadInputTest = PlaybackTest;

// Drives the library with malformed status texts, frame records, slot fields, recorder names and
// indexes, then checks what a host would notice: return values, posted messages, reports and live
// global blocks. HostileTexts builds the input for the status test from fixed shapes around field
// lengths and number limits, followed by random bytes. The other tests set up a working slot or
// download first, so that bad input has real state it could damage.
std::vector<std::string> HostileTexts() {
  std::vector<std::string> texts = {
      "",
      "\n\n\n",
      "=",
      "==\n=\n",
      "Status",
      "Status=",
      "Status=download_first\r\n",
      std::string(100000, 'x'),
      std::string(5000, '=') + "\n",
      "Status=download_first\nFile.Path=" + std::string(3000, 'p'),
      "Status=download_switch_file\nFile.Path=" + std::string(259, 'q') + "\nDownload.TotalTime=1/2/3",
      "Status=normal\nDVR.Percent=99999999999999999999\nServer.Time=99999/99999/99999 99999:99999:99999",
      "Repair.Percent=-2147483649\nRepair.Percent=2147483648",
      "Repair.Percent=65536",
      "File.Path=" + std::string(10000, '/'),
      std::string(30, 'K') + "=" + std::string(600, 'V'),
  };
  // The fixed seed gives the same 50 texts on every run, each 0 to 699 bytes long, so a failing
  // one comes back.
  std::mt19937 random(5);
  for (int k = 0; k < 50; ++k) {
    std::string text(static_cast<size_t>(random() % 700), '\0');
    for (char& c : text) c = static_cast<char>(1 + random() % 255);  // any byte but NUL
    texts.push_back(text);
  }
  return texts;
}

// Each text goes to the play slot, the download (17) and the repair index (18) under the event
// types 0 to 7, including pairs that do not belong together.
TEST_F(BadInputTest, StatusTextsOfAnyContent) {
  const int index = StartSlot(Files(1));
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  const std::string path = PlaybackGetFileName(index)->currentPath;
  // Counted once the slot and the download exist, so the comparison at the end measures only what
  // the status texts left behind.
  const size_t blocks = TEST_GlobalBlocksLive();
  for (const std::string& text : HostileTexts()) {
    for (long target : {static_cast<long>(index), 17L, 18L}) {
      for (long type = 0; type <= 7; ++type) EXPECT_EQ(engine.Status(target, type, text.c_str()), 0);
    }
    for (const Posted& posted : window.Take()) {
      if (posted.message == static_cast<UINT>(REWINDOR_MSG_DOWNLOAD_STATUS)) {
        auto* status = reinterpret_cast<DvrDownloadStatus*>(posted.lParam);
        // strnlen returns the whole field size when it finds no NUL, so the strict comparison
        // proves that the path is terminated.
        EXPECT_LT(strnlen(status->filePath, sizeof status->filePath), sizeof status->filePath);
        GlobalFree(status);  // a copy is freed; the player's own record is refused
      }
    }
  }
  // Nothing drains the window after these three calls, so a status copy posted for a null text
  // would show in the block count below.
  EXPECT_EQ(engine.Status(index, REWINDOR_EVENT_END_OF_FILE, nullptr), 0);
  EXPECT_EQ(engine.Status(17, REWINDOR_EVENT_DOWNLOAD_STATUS, nullptr), 0);
  EXPECT_EQ(engine.Status(18, REWINDOR_EVENT_REPAIR_STATUS, nullptr), 0);
  EXPECT_EQ(TEST_GlobalBlocksLive(), blocks);
  // Many texts carry a File.Path of their own; none may replace the path of the slot.
  EXPECT_EQ(PlaybackGetFileName(index)->currentPath, path);
}

TEST_F(BadInputTest, FrameRecordsWithBadSizesAndUnterminatedNames) {
  const int index = StartSlot(Files(1));
  // One good frame fixes the slot's size at 320 by 240 and the queues are emptied, so the later
  // reports reveal whether a bad size replaced it.
  engine.Frame(index, PictureFrame(320, 240));
  plays.Take();
  displays.Take();

  for (auto [width, height] : {std::pair{-1, 240}, {320, -5}, {INT_MIN, INT_MIN}, {0, 0}}) {
    RewindorEngineFrame frame = PictureFrame(width, height);
    frame.progress = 100;  // reported every time
    engine.Frame(index, frame);
  }
  EXPECT_THAT(displays.Take(), IsEmpty());
  for (const PlayReport& report : plays.Take()) {
    EXPECT_EQ(report.info.width, 320);
    EXPECT_EQ(report.info.height, 240);
  }

  // Huge sizes are kept as the largest the record holds.
  engine.Frame(index, PictureFrame(INT_MAX, 70000));
  // The height tells clamping from truncation: 70000 cut to 16 bits would be 4464, while INT_MAX
  // gives 65535 either way.
  std::vector<PlayReport> reports = plays.Take();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().info.width, 65535);
  EXPECT_EQ(reports.back().info.height, 65535);

  // A download frame whose name fills its field without a NUL.
  const RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  RewindorEngineFrame frame = PictureFrame();
  std::memset(frame.fileName, 'n', sizeof frame.fileName);
  frame.positionDays = 65535;
  // 65535 days alone are 5,662,224,000 seconds, more than an unsigned 32-bit total can hold.
  frame.positionHours = frame.positionMinutes = frame.positionSeconds = 65535;
  engine.Frame(REWINDOR_DOWNLOAD_INDEX, frame);
  reports = plays.Take();
  ASSERT_EQ(reports.size(), 1u);
  // The string is read up to its first NUL, so this expects the name cut to 259 characters with a
  // terminator behind them.
  EXPECT_EQ(std::string(reports[0].info.filePath), std::string(259, 'n'));

  EXPECT_EQ(QIVPB_GetRawImage(static_cast<unsigned char>(index), 0, 0), 0);  // no record at all
  EXPECT_EQ(QIVPB_GetRawAudio(static_cast<unsigned char>(index), 0, 0), 0);
}

TEST_F(BadInputTest, PlayListsWithUnterminatedPathsAndScribbledFields) {
  int index = 0;
  RewindorPlaySlot* slot = NewSlot({"", ""}, &index);
  // Fills the path to its last byte, leaving no terminator for the library to find.
  std::memset(slot->entries[0]->path, 'a', DVR_PATH_SIZE);
  const std::string good = folder.DataFile("good.qiv");
  std::strcpy(slot->entries[1]->path, good.c_str());
  // The host's view of the list is its own business: the library keeps its own.
  slot->entryCount = 100000;
  // Index 5 lies past the two entries that were asked for.
  slot->entries[5] = nullptr;
  slot->firstEntry = nullptr;

  EXPECT_EQ(PlaybackIsFileInList(std::string(400, 'a').c_str()), 1);
  int32_t position = 0;
  const int32_t noAudio = 0;
  ASSERT_EQ(PlaybackStart(index, nullptr, &noAudio, 0, &position, 1), 1);
  EXPECT_EQ(position, 1);  // the first entry names no file there is
  EXPECT_EQ(std::string(engine.OpenRequests().back().filePath), good);

  int failed = 0;
  EXPECT_EQ(PlaybackChangeFile(index, std::string(1000, 'z').c_str(), &failed), 0);
  EXPECT_EQ(PlaybackChangeFile(index, nullptr, &failed), 0);
}

TEST_F(BadInputTest, RecorderNameThatFillsItsWholeBuffer) {
  const std::vector<std::string> paths = Files(1);
  // The recorder's name begins with the slot's own path. A comparison of that prefix alone would
  // take the file for the one being recorded.
  recorder.SetFile(1, paths[0] + std::string(600, 'r'));
  ASSERT_EQ(StartSlot(paths), 1);
  EXPECT_EQ(engine.OpenRequests().back().recording, 0);  // the name is longer than the path
}

TEST_F(BadInputTest, IndexesOutsideTheirRange) {
  const int index = StartSlot(Files(1));
  ASSERT_EQ(index, 1);
  // With a play slot and a download running, a misdirected call would have something to act on.
  // Both queues are emptied so that the checks at the end see only what the loop caused.
  RewindorDownloadRequest request{};
  ASSERT_EQ(PlaybackDLStart(nullptr, &request, 0, 0), 1);
  engine.TakeCommands();
  window.Take();

  int flag = 0;
  uint8_t byte = 0;
  const int32_t one = 1;
  for (int bad : {0, 18, 19, -1, -17, 255, 256 + 1, INT_MAX, INT_MIN}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(PlaybackGetFileName(bad), nullptr);
    EXPECT_EQ(PlaybackStart(bad, nullptr, &one, 0, nullptr, 1), 0);
    EXPECT_EQ(PlaybackPlay(bad), 0);
    EXPECT_EQ(PlaybackPause(bad), 0);
    EXPECT_EQ(PlaybackRewind(bad), 0);
    EXPECT_EQ(PlaybackFast(bad), 0);
    EXPECT_EQ(PlaybackStop(bad, 0), 0);
    EXPECT_EQ(PlaybackStop(bad, 1), 0);
    EXPECT_EQ(PlaybackSetPos(bad, 1), 0);
    EXPECT_EQ(PlayImageFlip(bad, 1), 0);
    EXPECT_EQ(PlaybackSnapshot(bad), 0);
    EXPECT_EQ(PlaybackGetStatus(bad, &byte, &byte, &byte), 0);
    EXPECT_EQ(PlaybackSetStatus(bad), 0);
    EXPECT_EQ(PlaybackPlayNext(bad, 1, &flag), 0);
    EXPECT_EQ(PlaybackPlayLast(bad, &flag), 0);
    EXPECT_EQ(PlaybackChangeFile(bad, "x", &flag), 0);
    EXPECT_EQ(PlaybackbHasAudio(bad), 0);
    const auto narrow = static_cast<uint8_t>(bad);
    // Functions with an 8-bit index see only the low byte: 257 becomes 1, a valid slot, and is
    // skipped here, while -17 becomes 239 and INT_MIN becomes 0.
    if (narrow == 0 || narrow > 17) {
      EXPECT_EQ(PlaybackHandleError(narrow, REWINDOR_EVENT_FILE_FAULTY), 0);
      EXPECT_EQ(QIVPB_GetRawImage(narrow, reinterpret_cast<long>(&request), 0), 0);
    }
    if (narrow > 17) {  // index 0 means every slot to these
      PlaybackSwitchdisplay(1, 0, narrow, 1);
      PlaybackSwitchdisplay(0, 0, narrow, 1);
      PlaybackSwitchAudio(narrow, 1, 0);
    }
    // 18 is left out because the engine uses it as the target of repair notices.
    if (bad != 18) {
      EXPECT_EQ(engine.Status(bad, REWINDOR_EVENT_FILE_ERROR, ""), 0);
    }
  }
  // The download is not a play list.
  EXPECT_EQ(PlaybackPlayNext(REWINDOR_DOWNLOAD_INDEX, 1, &flag), 0);
  EXPECT_EQ(PlaybackChangeFile(REWINDOR_DOWNLOAD_INDEX, "x", &flag), 0);
  EXPECT_EQ(PlaybackSetPos(REWINDOR_DOWNLOAD_INDEX, 1), 0);

  // No bad index may have reached the engine or the host's window, and slot 1 must have survived
  // the releasing PlaybackStop calls.
  EXPECT_THAT(engine.TakeCommands(), IsEmpty());
  EXPECT_THAT(window.Take(), IsEmpty());
  EXPECT_NE(PlaybackGetFileName(index), nullptr);
}

}  // namespace
}  // namespace rewindor::testing
