// A disk that fills up or a folder that cannot be written stops the
// recording of that session only, with a status that says why, and leaves
// files that end on a whole record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "common/recorded_files.h"
#include "recorder/tests/support/limited_file_system.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

std::string StatusMessage(Recorder& recorder, int session, CapturoStatus& status) {
  EXPECT_EQ(recorder.Status(session, &status), 1);
  return status.message;
}

TEST(FullDiskTest, AFullDiskStopsThatSessionAndTheOthersGoOn) {
  TempFolder root;
  const std::string recordFolder = root.Path("rec");
  // The budget covers session 1's device folder only.
  LimitedFileSystem disk(recordFolder + "/full-dvr/", 200 * 1000);
  TestClock clock(Time(2024, 3, 5, 14, 3, 7, 400));
  Recorder recorder(disk, clock);
  ASSERT_EQ(recorder.SetRecordFolder(recordFolder.c_str()), 1);
  ASSERT_EQ(recorder.Initial(1, "full-dvr", "cam", 1), 1);
  ASSERT_EQ(recorder.Initial(2, "ok-dvr", "cam", 1), 1);

  const std::vector<ScriptedFrame> script = Script({.frames = 100, .pictureBytes = 4000});
  for (const ScriptedFrame& frame : script) {
    std::vector<uint8_t> record = frame.Record();
    recorder.HandOver(1, record.data(), nullptr, nullptr);
    recorder.HandOver(2, record.data(), nullptr, nullptr);
  }
  ASSERT_TRUE(WaitFor([&] { return recorder.IsRecording(1) == 0; }));
  EXPECT_EQ(recorder.IsRecording(2), 1);

  CapturoStatus status{};
  const std::string message = StatusMessage(recorder, 1, status);
  EXPECT_EQ(status.state, CAPTURO_STATE_STOPPED);
  EXPECT_EQ(status.reason, CAPTURO_REASON_DISK_FULL);
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  EXPECT_NE(message.find(recordFolder + "/full-dvr/cam-20240305-140307.qiv"), std::string::npos) << message;
  // The state bytes say the same, and nothing more is taken.
  std::vector<uint8_t> more = script[0].Record();
  unsigned char state[2] = {};
  EXPECT_EQ(recorder.HandOver(1, more.data(), nullptr, state), 0);
  EXPECT_EQ(state[0], CAPTURO_STATE_STOPPED);
  EXPECT_EQ(state[1], CAPTURO_REASON_DISK_FULL);
  char name[DVR_RECORDER_FILE_NAME_SIZE] = {};
  EXPECT_EQ(recorder.FileName(1, name), 0);

  // What reached the disk ends on a whole record, and its index and header
  // claim no more than is there.
  const std::string path = recordFolder + "/full-dvr/cam-20240305-140307.qiv";
  const std::optional<ReadRecording> stopped = ReadDataFile(path);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->wholeBytes, stopped->fileSize);
  ASSERT_GT(stopped->frames.size(), 10u);
  ASSERT_LT(stopped->frames.size(), 50u);
  for (size_t i = 0; i < stopped->frames.size(); ++i) EXPECT_EQ(stopped->frames[i].payload, script[i].payload);
  EXPECT_LE(stopped->header.lastStamp, stopped->frames.back().header.stampMs);
  for (const DvrIndexRecord& record : ReadIndexFile(IndexOf(path))) EXPECT_LT(record.offset, stopped->wholeBytes);
  SYSTEMTIME start{};
  uint32_t length = 0;
  EXPECT_EQ(dvr::ReadRecordingHeader(path.c_str(), &start, &length), 1);

  // The other session recorded everything.
  ASSERT_EQ(recorder.Stop(2), 1);
  EXPECT_EQ(recorder.Stop(1), 0);  // it had stopped already
  const std::optional<ReadRecording> whole = ReadDataFile(recordFolder + "/ok-dvr/cam-20240305-140307.qiv");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->frames.size(), script.size());

  // Once there is room again, a new start records again.
  ASSERT_EQ(recorder.Start(1), 1);
  EXPECT_EQ(recorder.IsRecording(1), 1);
}

TEST(FullDiskTest, AFolderThatCannotBeWrittenStopsTheRecordingWithAReason) {
  RecorderHarness harness;
  Recorder& recorder = harness.recorder();
  // A plain file where a folder must go: even root cannot make a folder there.
  std::ofstream(harness.folder().Path("plain-file")) << "x";
  EXPECT_EQ(recorder.SetRecordFolder(harness.folder().Path("plain-file/rec").c_str()), 0);
  std::ofstream(harness.recordFolder() + "/blocked") << "x";

  CapturoStatus status{};
  ASSERT_EQ(recorder.Initial(3, "blocked", "cam", 1), 1);
  EXPECT_EQ(recorder.IsRecording(3), 0);
  EXPECT_EQ(recorder.Start(3), 0);
  std::string message = StatusMessage(recorder, 3, status);
  EXPECT_EQ(status.state, CAPTURO_STATE_STOPPED);
  EXPECT_EQ(status.reason, CAPTURO_REASON_NOT_WRITABLE);
  EXPECT_NE(message.find("/blocked: Not a directory"), std::string::npos) << message;

  // The device folder taken away while recording: the first frame cannot
  // get a file.
  ASSERT_EQ(recorder.Initial(4, "gone", "cam", 1), 1);
  EXPECT_EQ(recorder.IsRecording(4), 1);
  std::filesystem::remove(harness.recordFolder() + "/gone");
  std::ofstream(harness.recordFolder() + "/gone") << "x";
  harness.HandOver(4, Script({.frames = 3}));
  ASSERT_TRUE(WaitFor([&] { return recorder.IsRecording(4) == 0; }));
  message = StatusMessage(recorder, 4, status);
  EXPECT_EQ(status.state, CAPTURO_STATE_STOPPED);
  EXPECT_EQ(status.reason, CAPTURO_REASON_NOT_WRITABLE);
  EXPECT_NE(message.find("/gone/cam-20240305-140307.qiv: Not a directory"), std::string::npos) << message;
}

TEST(FullDiskTest, WithoutARecordingFolderNothingIsRecorded) {
  TestClock clock(Time(2024, 3, 5, 14, 3, 7));
  Recorder recorder(PosixFileSystem(), clock);
  ASSERT_EQ(recorder.Initial(1, "cam", "door", 1), 1);
  EXPECT_EQ(recorder.IsRecording(1), 0);
  EXPECT_EQ(recorder.Start(1), 0);
  CapturoStatus status{};
  ASSERT_EQ(recorder.Status(1, &status), 1);
  EXPECT_EQ(status.state, CAPTURO_STATE_IDLE);
  EXPECT_EQ(status.reason, CAPTURO_REASON_NO_FOLDER);
}

}  // namespace
}  // namespace capturo::testing
