/*
 * Translates malformed-answer modes to and from their names, and reads a clock that changes to the
 * host's time do not move.
 */
#include "sim/src/device/faults.h"

#include <chrono>

namespace dvrsim {

namespace {
// Indexed by the enum's value, so both must keep the same order.
constexpr std::string_view kNames[] = {"", "no-status", "huge", "close", "drip"};
}  // namespace

std::optional<MalformMode> MalformModeNamed(std::string_view name) {
  for (size_t i = 1; i < std::size(kNames); ++i) {
    if (name == kNames[i]) return static_cast<MalformMode>(i);
  }
  return std::nullopt;
}

std::string_view NameOf(MalformMode mode) { return kNames[static_cast<int>(mode)]; }

int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace dvrsim
