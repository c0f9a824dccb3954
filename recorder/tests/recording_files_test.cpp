// Recordings of scripted frames read back the way the rest of the system
// reads them: the header and index through the common readers, the frames
// one by one through the media format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "common/recorded_files.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

constexpr const char* kAddress = "10.0.0.5";

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks that index record s stands for the part's start second + s and
// points at the video frame videoFrames[s] (positions among video frames).
void ExpectIndexPointsAt(const std::vector<DvrIndexRecord>& index, const ReadRecording& recording,
                         const std::vector<size_t>& videoFrames) {
  std::vector<const ReadFrame*> video;
  for (const ReadFrame& frame : recording.frames) {
    if (frame.header.kind == DVR_MEDIA_KIND_VIDEO) video.push_back(&frame);
  }
  SYSTEMTIME second = recording.header.startTime;
  second.wMilliseconds = 0;
  ASSERT_EQ(index.size(), videoFrames.size());
  for (size_t s = 0; s < index.size(); ++s) {
    const ReadFrame& target = *video.at(videoFrames[s]);
    EXPECT_EQ(index[s].offset, target.offset) << "second " << s;
    EXPECT_EQ(index[s].stampMs, target.header.stampMs) << "second " << s;
    EXPECT_EQ(index[s].frameNumber, videoFrames[s]) << "second " << s;
    EXPECT_TRUE(SameTime(index[s].time, AddMilliseconds(second, static_cast<int64_t>(s) * 1000))) << "second " << s;
  }
}

// One recording of frames on session 1, started at login and stopped.
std::string RecordOnce(RecorderHarness& harness, const std::vector<ScriptedFrame>& frames) {
  Recorder& recorder = harness.recorder();
  EXPECT_EQ(recorder.Initial(1, kAddress, "Front door", 1), 1);
  harness.HandOver(1, frames);
  EXPECT_EQ(recorder.Stop(1), 1);
  const std::vector<std::string> files = harness.DataFiles(kAddress);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::string() : files[0];
}

TEST(RecordingFilesTest, PicturesAndSoundReadBackThroughTheCommonReaders) {
  RecorderHarness harness;
  const std::vector<ScriptedFrame> script = Script({.frames = 250, .audio = true});
  const std::string path = RecordOnce(harness, script);
  EXPECT_EQ(std::filesystem::path(path).filename(), "Front door-20240305-140307.qiv");

  SYSTEMTIME start{};
  uint32_t length = 0;
  ASSERT_EQ(dvr::ReadRecordingHeader(path.c_str(), &start, &length), 1);
  EXPECT_TRUE(SameTime(start, Time(2024, 3, 5, 14, 3, 7, 400)));
  EXPECT_EQ(length, 249u * 40);

  const std::optional<ReadRecording> recording = ReadDataFile(path);
  ASSERT_TRUE(recording);
  EXPECT_EQ(std::memcmp(recording->header.magic, DVR_RECORDING_MAGIC, 8), 0);
  EXPECT_EQ(recording->header.streamKind, DVR_STREAM_KIND_MJPEG_AUDIO);
  EXPECT_EQ(recording->header.firstStamp, 0u);
  EXPECT_TRUE(SameTime(recording->header.endTime, Time(2024, 3, 5, 14, 3, 17, 360)));
  EXPECT_EQ(recording->wholeBytes, recording->fileSize);
  ASSERT_EQ(recording->frames.size(), script.size());
  for (size_t i = 0; i < script.size(); ++i) {
    const ReadFrame& frame = recording->frames[i];
    EXPECT_EQ(frame.header.kind, script[i].kind) << i;
    EXPECT_EQ(frame.header.stampMs, script[i].stampMs - script[0].stampMs) << i;
    EXPECT_EQ(frame.payload, script[i].payload) << i;
  }

  // 14:03:07 to 14:03:17; second s >= 1 begins at stamp 1000 s - 400, with
  // picture (1000 s - 400) / 40 rounded up.
  ExpectIndexPointsAt(ReadIndexFile(IndexOf(path)), *recording, {0, 15, 40, 65, 90, 115, 140, 165, 190, 215, 240});

  // 14:03:10 is the second of stamps 2600..3599: picture 65 begins it; the
  // last second at or before 14:03:12 begins with picture 115.
  uint32_t startOffset = 0, endOffset = 0;
  ASSERT_EQ(dvr::FindIndexOffsets(path.c_str(), Time(2024, 3, 5, 14, 3, 10), true, Time(2024, 3, 5, 14, 3, 12),
                                  &startOffset, &endOffset),
            1);
  EXPECT_EQ(startOffset, recording->frames[2 * 65].offset);
  EXPECT_EQ(endOffset, recording->frames[2 * 115].offset);
}

TEST(RecordingFilesTest, TheDeviceTimeOfTheFirstFrameIsTheRecordingsTime) {
  RecorderHarness harness;  // its own clock says 2024-03-05 14:03:07.400
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, kAddress, "cam", 1), 1);
  harness.HandOver(1, Script({.frames = 50}), "2023-12-31 23:59:59.900");
  ASSERT_EQ(recorder.Stop(1), 1);
  const std::vector<std::string> files = harness.DataFiles(kAddress);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::filesystem::path(files[0]).filename(), "cam-20231231-235959.qiv");
  const std::optional<ReadRecording> recording = ReadDataFile(files[0]);
  ASSERT_TRUE(recording);
  EXPECT_TRUE(SameTime(recording->header.startTime, Time(2023, 12, 31, 23, 59, 59, 900)));
  EXPECT_TRUE(SameTime(recording->header.endTime, Time(2024, 1, 1, 0, 0, 1, 860)));
  // Seconds 23:59:59, 00:00:00 and 00:00:01 of the new year.
  ExpectIndexPointsAt(ReadIndexFile(IndexOf(files[0])), *recording, {0, 3, 28});
}

TEST(RecordingFilesTest, SecondsWithoutKeyFramePointAtTheLastKeyFrameBeforeThem) {
  RecorderHarness harness;
  // H.264 with a key frame every 2.4 s; the first ten pictures come before
  // the first key frame and cannot be decoded, so they are not recorded.
  const std::vector<ScriptedFrame> script =
      Script({.frames = 100, .codec = DVR_MEDIA_CODEC_H264, .keyEvery = 60, .firstKeyAt = 10});
  const std::string path = RecordOnce(harness, script);
  const std::optional<ReadRecording> recording = ReadDataFile(path);
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->header.streamKind, DVR_STREAM_KIND_H264);
  ASSERT_EQ(recording->frames.size(), 90u);
  EXPECT_EQ(recording->frames[0].payload, script[10].payload);

  // Key frames at stamps 0 and 2400: seconds 14:03:07 to 14:03:10.
  ExpectIndexPointsAt(ReadIndexFile(IndexOf(path)), *recording, {0, 0, 60, 60});
}

TEST(RecordingFilesTest, DamagedRecordsAreDroppedAndCounted) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, kAddress, "cam", 1), 1);
  const std::vector<ScriptedFrame> script = Script({.frames = 10});
  size_t queued = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    std::vector<uint8_t> record = script[i].Record();
    auto* header = reinterpret_cast<DvrMediaFrameHeader*>(record.data());
    if (i == 3) record.back() ^= 0x01;                      // payload does not match its checksum
    if (i == 6) header->magic = 0;                          // not a frame record
    if (i == 8) header->payloadLength = 9u << 20;           // longer than any record may be
    queued += static_cast<size_t>(recorder.HandOver(1, record.data(), nullptr, nullptr));
  }
  EXPECT_EQ(queued, 8u);  // the checksum is checked by the writer, not on the engine's thread
  ASSERT_EQ(recorder.Stop(1), 1);
  CapturoStatus status{};
  ASSERT_EQ(recorder.Status(1, &status), 1);
  EXPECT_EQ(status.framesDamaged, 3u);
  EXPECT_EQ(status.framesWritten, 7u);

  const std::optional<ReadRecording> recording = ReadDataFile(harness.DataFiles(kAddress).at(0));
  ASSERT_TRUE(recording);
  std::vector<std::vector<uint8_t>> payloads;
  for (const ReadFrame& frame : recording->frames) payloads.push_back(frame.payload);
  EXPECT_EQ(payloads, (std::vector<std::vector<uint8_t>>{script[0].payload, script[1].payload, script[2].payload,
                                                          script[4].payload, script[5].payload, script[7].payload,
                                                          script[9].payload}));
}

TEST(RecordingFilesTest, StampsOfARestartedStreamGoOnFromTheTimeThatPassed) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  ASSERT_EQ(recorder.Initial(1, kAddress, "cam", 1), 1);
  harness.HandOver(1, Script({.firstStampMs = 60000, .frames = 50}));  // 2 s
  harness.clock().Advance(7000);  // the stream is lost for 5 s and starts again at stamp 0
  harness.HandOver(1, Script({.firstStampMs = 0, .frames = 50}));
  ASSERT_EQ(recorder.Stop(1), 1);

  const std::string path = harness.DataFiles(kAddress).at(0);
  const std::optional<ReadRecording> recording = ReadDataFile(path);
  ASSERT_TRUE(recording);
  ASSERT_EQ(recording->frames.size(), 100u);
  EXPECT_EQ(recording->frames[49].header.stampMs, 49u * 40);
  EXPECT_EQ(recording->frames[50].header.stampMs, 7000u);
  EXPECT_EQ(recording->frames[99].header.stampMs, 7000u + 49 * 40);
  EXPECT_EQ(recording->header.lastStamp, 7000u + 49 * 40);
  // The seconds of the gap point at the last key frame before it.
  ExpectIndexPointsAt(ReadIndexFile(IndexOf(path)), *recording, {0, 15, 40, 49, 49, 49, 49, 50, 65, 90});
}

}  // namespace
}  // namespace capturo::testing
