// A recording process killed in the middle of recording: the files it left
// are accepted by the readers and miss at most the last second of what it
// had handed over.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "common/recorded_files.h"
#include "recorder/tests/support/recorded_reader.h"
#include "recorder/tests/support/recorder_harness.h"

namespace capturo::testing {
namespace {

constexpr uint32_t kFrames = 500;  // more than the child lives to hand over

// The child: records at 25 pictures a second on the real clock and reports
// each picture's number once it has been handed over.
[[noreturn]] void RecordUntilKilled(const std::string& folder, const std::vector<ScriptedFrame>& script, int report) {
  Recorder recorder(PosixFileSystem(), SystemClock());
  if (recorder.SetRecordFolder(folder.c_str()) != 1 || recorder.Initial(1, "cam", "crash", 1) != 1) _exit(2);
  for (uint32_t i = 0; i < script.size(); ++i) {
    std::vector<uint8_t> record = script[i].Record();
    recorder.HandOver(1, record.data(), nullptr, nullptr);
    if (write(report, &i, sizeof i) != sizeof i) _exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  _exit(4);
}

// The numbers the child reported, until it has reported `until` or time is up.
std::optional<uint32_t> ReadReports(int fd, uint32_t until, std::chrono::milliseconds timeout) {
  std::optional<uint32_t> last;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end && (!last || *last < until)) {
    pollfd poller{fd, POLLIN, 0};
    if (poll(&poller, 1, 50) <= 0) continue;
    uint32_t value = 0;
    const ssize_t got = read(fd, &value, sizeof value);
    if (got <= 0) break;
    if (got == sizeof value) last = value;
  }
  return last;
}

TEST(CrashTest, AKilledRecorderLeavesFilesTheReadersAccept) {
  TempFolder folder;
  const std::string recordFolder = folder.Path("rec");
  const std::vector<ScriptedFrame> script = Script({.frames = kFrames, .pictureBytes = 30000});
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    RecordUntilKilled(recordFolder, script, pipeFds[1]);
  }
  close(pipeFds[1]);
  // About 2.5 s of recording, then the kill.
  std::optional<uint32_t> handedOver = ReadReports(pipeFds[0], 62, std::chrono::seconds(10));
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // What the child had reported before it died.
  if (const std::optional<uint32_t> more = ReadReports(pipeFds[0], kFrames, std::chrono::milliseconds(200))) {
    handedOver = more;
  }
  close(pipeFds[0]);
  ASSERT_TRUE(handedOver);

  const std::string path = recordFolder + "/cam/" +
                           std::filesystem::directory_iterator(recordFolder + "/cam")->path().stem().string() + ".qiv";
  SYSTEMTIME start{};
  uint32_t length = 0;
  ASSERT_EQ(dvr::ReadRecordingHeader(path.c_str(), &start, &length), 1);
  const std::optional<ReadRecording> recording = ReadDataFile(path);
  ASSERT_TRUE(recording);
  ASSERT_FALSE(recording->frames.empty());
  for (size_t i = 0; i < recording->frames.size(); ++i) EXPECT_EQ(recording->frames[i].payload, script[i].payload);
  const uint32_t lastWritten = recording->frames.back().header.stampMs;
  const uint32_t lastHandedOver = script[*handedOver].stampMs - script[0].stampMs;
  EXPECT_GE(lastWritten + 1000, lastHandedOver) << "lost more than a second";
  EXPECT_LE(length, lastWritten);

  // The index is read up to where it got, and points at records that are there.
  uint32_t startOffset = 0, endOffset = 0;
  ASSERT_EQ(dvr::FindIndexOffsets(path.c_str(), start, true, recording->header.endTime, &startOffset, &endOffset), 1);
  EXPECT_EQ(startOffset, DVR_RECORDING_HEADER_SIZE);
  std::set<uint64_t> offsets;
  for (const ReadFrame& frame : recording->frames) offsets.insert(frame.offset);
  const std::vector<DvrIndexRecord> index = ReadIndexFile(IndexOf(path));
  EXPECT_GE(index.size(), 2u);
  for (const DvrIndexRecord& record : index) EXPECT_TRUE(offsets.count(record.offset)) << record.offset;
}

}  // namespace
}  // namespace capturo::testing
