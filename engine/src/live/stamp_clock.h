// Time stamps of a session's recording data: milliseconds from its first
// media of this connection, by the device's clock where a picture carries it
// and by the engine's steady clock otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "dvr/types.h"

namespace dvrengine {

class StampClock {
 public:
  using Clock = std::chrono::steady_clock;
  uint32_t Stamp(const std::optional<SYSTEMTIME>& deviceTime, Clock::time_point now = Clock::now());

 private:
  std::optional<Clock::time_point> origin_;
  std::optional<long long> deviceBaseMs_;  // device ms that stamp 0 stands for
};

}  // namespace dvrengine
