// The allocation count: a replaced global operator new and delete, or the
// sanitizer's allocation hooks under ThreadSanitizer.
#include "common/tests/allocation_counter.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_THREAD__)
#define DVR_COUNT_THROUGH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DVR_COUNT_THROUGH_SANITIZER_HOOKS 1
#endif
#endif

#if DVR_COUNT_THROUGH_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace {
// One count per thread, so no lock is needed and other threads do not disturb a reading. It never
// goes down; callers compare two readings.
thread_local size_t allocations = 0;

#if DVR_COUNT_THROUGH_SANITIZER_HOOKS
void CountAllocation(const volatile void*, size_t) { ++allocations; }
void IgnoreRelease(const volatile void*) {}
// Installed during static initialization; 0 means the hooks were not accepted.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreRelease);
#else
void* Allocate(size_t size) {
  ++allocations;
  // malloc(0) may return null, which would look like exhausted memory, so a request for 0 bytes
  // asks for 1.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
#endif
}  // namespace

size_t dvr::testing::AllocationsOnThisThread() {
#if DVR_COUNT_THROUGH_SANITIZER_HOOKS
  if (hooksInstalled == 0) std::abort();  // the count would see nothing
#endif
  return allocations;
}

#if !DVR_COUNT_THROUGH_SANITIZER_HOOKS
// Blocks from both forms come from malloc, so every delete below must hand them to free.
void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
#endif
