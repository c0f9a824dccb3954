// Memory that crosses a library boundary: blocks one library allocates and the
// host frees (GlobalAlloc/GlobalFree, and the process heap). Each allocator
// keeps a registry of its live blocks, so freeing a value it never handed out,
// or one already freed, fails instead of corrupting memory.
#include <cstddef>
#include <memory>
#include <new>

#include "dvr/platform.h"
#include "dvr/platform_testing.h"
#include "platform/process_wide.h"
#include "platform/registry.h"

namespace dvrplatform {
namespace {

class BlockAllocator {
 public:
  void* Allocate(std::size_t bytes, bool zeroed) {
    // A zero-byte request still yields a distinct block that can be freed.
    std::size_t size = bytes == 0 ? 1 : bytes;
    try {
      auto block = zeroed ? std::make_unique<std::byte[]>(size)
                          : std::make_unique_for_overwrite<std::byte[]>(size);
      void* address = block.get();
      blocks_.Insert(KeyOf(address), std::move(block));
      return address;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  bool Free(void* address) { return blocks_.Take(KeyOf(address)) != nullptr; }

  std::size_t Live() const { return blocks_.Size(); }

 private:
  Registry<std::unique_ptr<std::byte[]>> blocks_;
};

struct GlobalMemory : BlockAllocator {};
struct ProcessHeap : BlockAllocator {};

GlobalMemory& Global() { return ProcessWide<GlobalMemory>(); }
ProcessHeap& Heap() { return ProcessWide<ProcessHeap>(); }

// The heap handle is the heap object's address: one value for the process.
bool IsProcessHeap(HANDLE heap) { return heap == static_cast<void*>(&Heap()); }

constexpr UINT kGlobalFlagsSupported = GMEM_FIXED | GMEM_ZEROINIT;

}  // namespace
}  // namespace dvrplatform

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // Only fixed blocks exist here: a movable block would need a lock call that
  // no library makes, so asking for one is refused.
  if ((flags & ~dvrplatform::kGlobalFlagsSupported) != 0) return nullptr;
  return dvrplatform::Global().Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  return dvrplatform::Global().Free(block) ? nullptr : block;
}

HANDLE GetProcessHeap(void) { return &dvrplatform::Heap(); }

void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes) {
  if (!dvrplatform::IsProcessHeap(heap)) return nullptr;
  return dvrplatform::Heap().Allocate(bytes, (flags & HEAP_ZERO_MEMORY) != 0);
}

BOOL HeapFree(HANDLE heap, DWORD flags, void* block) {
  if (!dvrplatform::IsProcessHeap(heap)) return FALSE;
  if (!block) return TRUE;
  return dvrplatform::Heap().Free(block) ? TRUE : FALSE;
}

size_t TEST_GlobalBlocksLive(void) { return dvrplatform::Global().Live(); }

size_t TEST_HeapBlocksLive(void) { return dvrplatform::Heap().Live(); }

}  // extern "C"
