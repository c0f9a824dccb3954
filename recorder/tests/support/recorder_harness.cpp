// The test recorder.
#include "recorder/tests/support/recorder_harness.h"

#include "dvr/onwatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace capturo::testing {

// Members are built in the order they are declared, folder, clock, recorder, so the clock and the
// folder path exist before the recorder is given them.
RecorderHarness::RecorderHarness(FileSystem* fileSystem, const SYSTEMTIME& start)
    : clock_(start),
      recorder_(std::make_unique<Recorder>(fileSystem ? *fileSystem : PosixFileSystem(), clock_)) {
  recorder_->SetRecordFolder(recordFolder().c_str());
}

// The recorder goes first, while the clock and folder it was given still exist.
RecorderHarness::~RecorderHarness() { recorder_.reset(); }

size_t RecorderHarness::HandOver(int session, const std::vector<ScriptedFrame>& frames, const char* deviceTime) {
  DvrLiveBits bits{};
  if (deviceTime) std::snprintf(bits.infoText, sizeof bits.infoText, "%s", deviceTime);
  size_t queued = 0;
  for (const ScriptedFrame& frame : frames) {
    std::vector<uint8_t> record = frame.Record();
    bits.recordingData = record.data();
    unsigned char state[2] = {0xEE, 0xEE};
    // The sum is a count of queued frames as long as each call answers 1 or 0. The record lives
    // only for this pass of the loop.
    queued += static_cast<size_t>(recorder_->HandOver(session, record.data(), &bits, state));
  }
  return queued;
}

std::vector<std::string> RecorderHarness::DataFiles(const std::string& address) const {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a device folder that does not exist gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(recordFolder() + "/" + address, error)) {
    if (entry.path().extension() == ".qiv") files.push_back(entry.path().string());
  }
  // Directory order is unspecified. Sorted as text, "x.qiv" comes before "x_1.qiv", but "x_10.qiv"
  // comes before "x_2.qiv".
  std::sort(files.begin(), files.end());
  return files;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // One last look after the deadline counts a condition that came true during the final sleep.
    // The time is real time, not the TestClock's.
    if (std::chrono::steady_clock::now() >= end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace capturo::testing
