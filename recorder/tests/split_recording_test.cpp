// A recording split by the split rule: a group file that names every part,
// parts that each begin with a key frame and together hold every frame, and
// start times that run on from part to part.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/recorded_files.h"
#include "recorder/src/media/civil_time.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

struct SplitCase {
  const char* name;
  int minutes;
  int mebibytes;
  ScriptOptions script;
  std::vector<size_t> framesPerPart;
};

TEST(SplitRecordingTest, PartsAreCompleteAndTheGroupNamesThemAll) {
  const SplitCase cases[] = {
      // 2.5 minutes of one picture a second, a key frame every 10 s: parts
      // begin at the first key frame at or after each whole minute.
      {"by time", 1, 0, {.frames = 150, .frameIntervalMs = 1000, .codec = DVR_MEDIA_CODEC_H264, .keyEvery = 10},
       {60, 60, 30}},
      // 100 KiB pictures, every one a key frame: a part is full once it
      // holds 1 MiB (10 pictures plus the headers reach it with the 11th).
      {"by size", 0, 1, {.frames = 25, .pictureBytes = 100 * 1024}, {11, 11, 3}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecorderHarness harness;
    Recorder& recorder = harness.recorder();
    ASSERT_EQ(recorder.SetSplitRule(c.minutes, c.mebibytes), 1);
    ASSERT_EQ(recorder.Initial(1, "cam", "yard", 1), 1);
    const std::vector<ScriptedFrame> script = Script(c.script);
    ASSERT_EQ(harness.HandOver(1, script), script.size());
    ASSERT_EQ(recorder.Stop(1), 1);

    const std::string base = harness.recordFolder() + "/cam/yard-20240305-140307";
    const std::string group = base + ".grp";
    int32_t count = 0;
    ASSERT_EQ(dvr::GroupFileParts(group.c_str(), dvr::kGroupCount, &count, nullptr), 0);
    ASSERT_EQ(count, static_cast<int32_t>(c.framesPerPart.size()));
    std::vector<dvr::PathBuffer> parts;
    ASSERT_EQ(dvr::GroupFileParts(group.c_str(), dvr::kGroupList, &count, &parts), count);
    ASSERT_EQ(parts.size(), c.framesPerPart.size());
    EXPECT_EQ(std::string(parts[0].data()), base + ".qiv");
    EXPECT_EQ(std::string(parts[1].data()), base + "_1.qiv");
    EXPECT_EQ(std::string(parts[2].data()), base + "_2.qiv");

    size_t next = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
      SCOPED_TRACE("part " + std::to_string(k));
      const std::optional<ReadRecording> part = ReadDataFile(parts[k].data());
      ASSERT_TRUE(part);
      ASSERT_EQ(part->frames.size(), c.framesPerPart[k]);
      EXPECT_EQ(part->wholeBytes, part->fileSize);
      EXPECT_EQ(part->header.partNumber, k);
      EXPECT_TRUE(part->frames.front().header.flags & DVR_MEDIA_FLAG_KEY_FRAME);
      EXPECT_EQ(part->frames.front().header.stampMs, 0u);
      // The part starts when its first frame was recorded.
      const int64_t offsetMs = int64_t{script[next].stampMs} - script[0].stampMs;
      EXPECT_EQ(ToMilliseconds(part->header.startTime), ToMilliseconds(Time(2024, 3, 5, 14, 3, 7, 400)) + offsetMs);
      for (const ReadFrame& frame : part->frames) {
        EXPECT_EQ(frame.payload, script[next].payload);
        EXPECT_EQ(frame.header.stampMs, script[next].stampMs - script[0].stampMs - offsetMs);
        ++next;
      }
      SYSTEMTIME start{};
      uint32_t length = 0;
      ASSERT_EQ(dvr::ReadRecordingHeader(parts[k].data(), &start, &length), 1);
      EXPECT_EQ(length, part->frames.back().header.stampMs);
      const std::vector<DvrIndexRecord> index = ReadIndexFile(IndexOf(parts[k].data()));
      ASSERT_FALSE(index.empty());
      EXPECT_EQ(index.front().offset, DVR_RECORDING_HEADER_SIZE);
    }
    EXPECT_EQ(next, script.size());
    CapturoStatus status{};
    ASSERT_EQ(recorder.Status(1, &status), 1);
    EXPECT_EQ(status.partsWritten, parts.size());
  }
}

}  // namespace
}  // namespace capturo::testing
