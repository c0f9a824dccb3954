// Handle values shared by every kind of registered object.
#include "platform/registry.h"

#include <atomic>

namespace dvrplatform {

std::uintptr_t NewHandleValue() {
  // Far above the null page and away from heap and stack addresses; steps of
  // 16 keep the values aligned like real object addresses.
  constexpr std::uintptr_t kFirst = std::uintptr_t{0x7E570000};
  static std::atomic<std::uintptr_t> counter{0};
  return kFirst + 16 * counter.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace dvrplatform
