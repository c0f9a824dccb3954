// A recording read while it is written: every look shows a header the
// readers accept, whole records up to where writing has got, an index that
// points only at records already there, and each frame soon after it was
// handed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "common/recorded_files.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

TEST(GrowingFileTest, ReadersSeeWholeRecordsWhileTheFileGrows) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, "cam", "porch", 1), 1);
  const std::vector<ScriptedFrame> script = Script({.frames = 60, .audio = true});
  std::string path;
  for (size_t i = 0; i < script.size(); ++i) {
    harness.HandOver(1, {script[i]});
    if (i % 10 != 0) continue;
    if (path.empty()) {
      char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
      ASSERT_TRUE(WaitFor([&] { return recorder.FileName(1, name) == 1; }));
      path = name;
    }
    // Handed over well within a second, it is soon readable.
    std::optional<ReadRecording> seen;
    ASSERT_TRUE(WaitFor(
        [&] {
          seen = ReadDataFile(path);
          return seen && seen->frames.size() == i + 1;
        },
        std::chrono::milliseconds(1000)))
        << "frame " << i;
    SYSTEMTIME start{};
    uint32_t length = 0;
    ASSERT_EQ(dvr::ReadRecordingHeader(path.c_str(), &start, &length), 1);
    EXPECT_LE(length, seen->frames.back().header.stampMs);  // never claims more than is there
    std::set<uint64_t> offsets;
    for (const ReadFrame& frame : seen->frames) offsets.insert(frame.offset);
    for (const DvrIndexRecord& record : ReadIndexFile(IndexOf(path))) {
      EXPECT_TRUE(offsets.count(record.offset)) << "index points at " << record.offset;
    }
  }
  ASSERT_EQ(recorder.Stop(1), 1);
  char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
  EXPECT_EQ(recorder.FileName(1, name), 0);  // nothing is being written any more
  const std::optional<ReadRecording> done = ReadDataFile(path);
  ASSERT_TRUE(done);
  EXPECT_EQ(done->frames.size(), script.size());
  EXPECT_EQ(done->header.lastStamp, done->frames.back().header.stampMs);
}

}  // namespace
}  // namespace capturo::testing
