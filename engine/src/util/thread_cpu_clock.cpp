// The thread CPU clock.
#include "engine/src/util/thread_cpu_clock.h"

#include <ctime>

namespace dvrengine {

uint64_t ThreadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace dvrengine
