// The host's main-thread loop while sessions run: takes the libraries'
// messages, shows them, and keeps the status line (pictures a second per
// session, recording size, time since the command began) up to date.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/report/reporter.h"

namespace dvrview {

class Watcher {
 public:
  Watcher(Host& host, Reporter& reporter);

  // Where the status line's recording size comes from (none: not shown).
  void SetRecordingSize(std::function<std::optional<uint64_t>()> size) { recordingSize_ = std::move(size); }

  // Shows messages and the status for `limit`, or until stop returns true
  // for a message, or until an interrupt. The messages seen, in order.
  std::vector<HostEvent> Watch(std::chrono::milliseconds limit,
                               const std::function<bool(const HostEvent&)>& stop = nullptr);

  // Seconds since the watcher was made.
  double Elapsed() const;

 private:
  void UpdateStatus(bool force);

  using Clock = std::chrono::steady_clock;
  Host& host_;
  Reporter& reporter_;
  std::function<std::optional<uint64_t>()> recordingSize_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastSample_ = start_;
  std::map<int, uint64_t> lastCounts_;  // per session, at lastSample_
  std::map<int, double> rates_;         // pictures a second over the last sample period
};

}  // namespace dvrview
