// The system's clocks.
#include "recorder/src/write/clock.h"

#include <chrono>

#include "dvr/platform.h"

namespace capturo {
namespace {

// Reads calendar time from the platform and elapsed time from the steady clock, whose milliseconds
// have no calendar meaning: only differences between two readings are useful.
class System final : public Clock {
 public:
  SYSTEMTIME LocalNow() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
  }
  int64_t SteadyMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

Clock& SystemClock() {
  static System clock;
  return clock;
}

}  // namespace capturo
