// A recorder of its own for one test, writing under a fresh folder, with
// the means to feed a session scripted frames and to wait (always with a
// bound) for what the writer does.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/temp_folder.h"
#include "recorder/src/state/recorder.h"
#include "recorder/tests/support/frame_script.h"
#include "recorder/tests/support/test_clock.h"

namespace capturo::testing {

using dvr::testing::TempFolder;

class RecorderHarness {
 public:
  // The real disk unless a file system is given; the start time of the test clock.
  explicit RecorderHarness(FileSystem* fileSystem = nullptr, const SYSTEMTIME& start = Time(2024, 3, 5, 14, 3, 7, 400));
  ~RecorderHarness();

  Recorder& recorder() { return *recorder_; }
  TestClock& clock() { return clock_; }
  const TempFolder& folder() const { return folder_; }
  // The recording folder given to the recorder.
  std::string recordFolder() const { return folder_.Path("rec"); }

  // Hands every frame to session, with the engine's device time text beside
  // each when given; returns how many were queued.
  size_t HandOver(int session, const std::vector<ScriptedFrame>& frames, const char* deviceTime = nullptr);
  // The data files (".qiv") now in the device folder of address, sorted.
  std::vector<std::string> DataFiles(const std::string& address) const;

 private:
  TempFolder folder_;
  TestClock clock_;
  std::unique_ptr<Recorder> recorder_;
};

// Polls condition until it holds or timeout passes; its last answer.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace capturo::testing
