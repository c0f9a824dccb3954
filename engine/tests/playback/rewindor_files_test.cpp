// Files the playback library cannot play, met through its exports: a
// missing or damaged file of a play list is skipped and marked in the log
// database, and every kind of bad data or index file reaches the engine's
// error notice or refusal and the library's marking, without a crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "dvr/recording_media.h"
#include "dvr/rewindor.h"
#include "engine/src/playback/file_open.h"
#include "engine/tests/support/file_bytes.h"
#include "engine/tests/support/log_database.h"
#include "engine/tests/support/made_recordings.h"
#include "engine/tests/support/playback_host.h"

namespace dvrengine::testing {
namespace {

using namespace std::chrono_literals;

class RewindorFilesTest : public ::testing::Test {
 protected:
  // ErrorMark of each logged recording, by path.
  std::map<std::string, int> Marks() {
    std::map<std::string, int> marks;
    for (const auto& [path, mark] : db_.Rows("recordlog", "FileUrl", "ErrorMark")) marks[path] = mark;
    return marks;
  }
  bool Ended(int index) {
    return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END) || host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_RELEASED) ||
           PlaybackGetFileName(index) == nullptr;
  }

  MadeRecordings made_;  // first, so that the database outlives nothing it logs into
  LogDatabase db_{made_.Folder()};
  PlaybackHost host_{db_.module()};
};

TEST_F(RewindorFilesTest, AMissingOrDamagedFileOfAListIsSkippedAndMarked) {
  MadeRecordings logged(db_.module());  // the recorder logs each recording it writes
  std::vector<std::string> files;
  for (const char* name : {"first", "missing", "damaged", "last"}) files.push_back(logged.Make({.pictures = 25, .name = name}));
  std::filesystem::remove(files[1]);
  std::vector<uint8_t> garbage(4000, 0x5A);
  WriteBytes(files[2], garbage);

  const int index = host_.Start({.files = files});
  ASSERT_NE(index, 0);
  ASSERT_EQ(PlaybackFast(index), 1);
  ASSERT_EQ(PlaybackFast(index), 1);
  ASSERT_TRUE(host_.PumpUntil([&] { return host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_AT_END); }, 10s));
  EXPECT_EQ(host_.Count(REWINDOR_MSG_SLOT, REWINDOR_SLOT_MOVED), 1u);
  // The first and the last file played whole.
  size_t starts = 0;
  for (const HostPicture& picture : host_.Pictures()) starts += picture.number == 0 ? 1 : 0;
  EXPECT_EQ(starts, 2u);
  EXPECT_EQ(std::string(host_.Reports().back().info.filePath), files[3]);
  // The engine refused the damaged file; the missing one left the list.
  size_t refused = 0;
  for (const PlayReport& report : host_.Reports()) refused += report.code == REWINDOR_PLAY_OPEN_FAILED ? 1 : 0;
  EXPECT_EQ(refused, 1u);
  EXPECT_EQ(PlaybackGetFileName(index)->entryCount, 3);
  const std::map<std::string, int> marks = Marks();
  EXPECT_EQ(marks.at(files[0]), 0);
  EXPECT_EQ(marks.at(files[1]), 1);
  EXPECT_EQ(marks.at(files[2]), 1);
  EXPECT_EQ(marks.at(files[3]), 0);
}

// What a slot of one file makes of a bad data or index file.
struct BadInput {
  const char* name;
  // Changes the good recording at path (its data file or its index).
  void (*spoil)(const std::string& path);
  bool timeRange;  // played with a range, so that the index is read
  enum Outcome { kRefused, kReportedFaulty, kPlays } outcome;
};

std::vector<uint8_t> Noise(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 777;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  return bytes;
}
void EmptyData(const std::string& p) { WriteBytes(p, {}); }
void GarbageData(const std::string& p) { WriteBytes(p, Noise(ReadBytes(p).size())); }
void TruncatedHeader(const std::string& p) {
  const std::vector<uint8_t> bytes = ReadBytes(p);
  WriteBytes(p, {bytes.begin(), bytes.begin() + 50});
}
void TruncatedData(const std::string& p) {
  const std::vector<uint8_t> bytes = ReadBytes(p);
  WriteBytes(p, {bytes.begin(), bytes.begin() + long(bytes.size() / 3)});
}
void GarbageInTheMiddle(const std::string& p) {
  std::vector<uint8_t> bytes = ReadBytes(p);
  const std::vector<uint8_t> noise = Noise(bytes.size() / 4);
  std::copy(noise.begin(), noise.end(), bytes.begin() + long(bytes.size() / 4));
  WriteBytes(p, bytes);
}
void NoIndex(const std::string& p) { std::filesystem::remove(IndexPathOf(p)); }
void EmptyIndex(const std::string& p) { WriteBytes(IndexPathOf(p), {}); }
void GarbageIndex(const std::string& p) { WriteBytes(IndexPathOf(p), Noise(ReadBytes(IndexPathOf(p)).size())); }
void TruncatedIndex(const std::string& p) {
  const std::vector<uint8_t> bytes = ReadBytes(IndexPathOf(p));
  WriteBytes(IndexPathOf(p), {bytes.begin(), bytes.begin() + 36 + 17});
}

TEST_F(RewindorFilesTest, BadDataAndIndexFilesReachTheEnginesNoticeAndTheLibrarysMarking) {
  const BadInput cases[] = {
      {"empty data file", EmptyData, false, BadInput::kRefused},
      {"garbage data file", GarbageData, false, BadInput::kRefused},
      {"data file cut inside its header", TruncatedHeader, false, BadInput::kRefused},
      {"data file cut to a third", TruncatedData, false, BadInput::kReportedFaulty},
      {"garbage in the middle of the data", GarbageInTheMiddle, false, BadInput::kReportedFaulty},
      {"no index for a range", NoIndex, true, BadInput::kRefused},
      {"empty index for a range", EmptyIndex, true, BadInput::kPlays},
      {"garbage index for a range", GarbageIndex, true, BadInput::kPlays},
      {"index cut inside a record, for a range", TruncatedIndex, true, BadInput::kPlays},
  };
  SYSTEMTIME from = DefaultStart();
  from.wSecond += 1;
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = made_.Make({.pictures = 75, .name = c.name});
    db_.AddRecording(path);
    c.spoil(path);
    host_.Forget();
    const int index = host_.Start({.files = {path}, .autoAdvance = false, .timeRange = c.timeRange, .rangeStart = from});
    if (c.outcome == BadInput::kRefused) {
      EXPECT_EQ(index, 0);
      ASSERT_FALSE(host_.Reports().empty());
      EXPECT_EQ(host_.Reports().back().code, REWINDOR_PLAY_OPEN_FAILED);
    } else {
      ASSERT_NE(index, 0);
      ASSERT_EQ(PlaybackFast(index), 1);
      ASSERT_TRUE(host_.PumpUntil([&] { return Ended(index); }, 5s));
      EXPECT_GT(host_.PictureCount(), 0u);
      const bool released = c.outcome == BadInput::kReportedFaulty;
      EXPECT_EQ(host_.Got(REWINDOR_MSG_SLOT, REWINDOR_SLOT_RELEASED), released);
      EXPECT_EQ(PlaybackGetFileName(index) == nullptr, released);
      if (!released) PlaybackStop(index, 1);
    }
    EXPECT_EQ(Marks().at(path), c.outcome == BadInput::kPlays ? 0 : 1);
  }
}

}  // namespace
}  // namespace dvrengine::testing
