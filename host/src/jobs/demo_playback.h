// The demo's playback part, one step body each: the recording just made
// played back, fast forward and backward measured on the pictures' time
// stamps, a snapshot of a played-back picture, a download from the
// simulator with its progress, and part of the download played back.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/core/play_slot.h"
#include "host/src/jobs/device_login.h"
#include "host/src/jobs/download.h"
#include "host/src/jobs/watcher.h"
#include "host/src/report/reporter.h"

namespace dvrview {

class PlaybackDemo {
 public:
  // folder: the demo's folder (snapshots/ and downloads/ go in it);
  // recordSeconds: how long the recording to play lasts.
  PlaybackDemo(Host& host, Reporter& reporter, Watcher& watcher, std::filesystem::path folder, double recordSeconds);
  ~PlaybackDemo();

  // Each returns its account and throws HostError when it fails.
  std::string PlayRecording(const std::vector<std::filesystem::path>& files);
  std::string FastAndReverse();
  std::string Snapshot();
  std::string DownloadRecording(const DeviceLogin& login);
  std::string PlayDownload();

 private:
  PlaySlot& Slot();
  // Plays on for `time` and returns the recording's time shown per second
  // of wall time (negative backward).
  double MeasureSpeed(std::chrono::milliseconds time);
  void Say(const std::string& text, const PlayStatus& status);

  Host& host_;
  Reporter& reporter_;
  Watcher& watcher_;
  std::filesystem::path folder_;
  // How long each motion is measured: forward, fast forward and back again
  // all within the recording.
  std::chrono::milliseconds window_;
  std::unique_ptr<PlaySlot> slot_;
  std::unique_ptr<Download> download_;
  int32_t downloadLogId_ = 0;
};

}  // namespace dvrview
