// Memory that crosses a library boundary: blocks are freed exactly once, by
// the allocator that made them, and anything else is refused untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dvr/platform.h"
#include "dvr/platform_testing.h"

namespace dvrplatform::testing {
namespace {

// Reads all the bytes given, so the block must be at least that long. A length of zero counts as
// all zero.
bool AllZero(const void* block, size_t bytes) {
  auto* begin = static_cast<const unsigned char*>(block);
  return std::all_of(begin, begin + bytes, [](unsigned char b) { return b == 0; });
}

TEST(GlobalMemory, ZeroedBlockIsFreedOnceAndCounted) {
  // The registry serves the whole process, so the tests compare against the count found at the
  // start rather than against zero.
  const size_t liveBefore = TEST_GlobalBlocksLive();
  void* block = GlobalAlloc(GPTR, 332);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(AllZero(block, 332));
  std::memset(block, 0x5A, 332);  // the whole block is writable
  EXPECT_EQ(TEST_GlobalBlocksLive(), liveBefore + 1);

  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(TEST_GlobalBlocksLive(), liveBefore);
  // The pointer is only a lookup key here and is not dereferenced. No GlobalAlloc may come between
  // the two frees: a new block could receive the same address, and this call would then free it.
  EXPECT_EQ(GlobalFree(block), block) << "a second free must be refused";
  EXPECT_EQ(TEST_GlobalBlocksLive(), liveBefore);
  // Null gives null back, the same result as a successful free, and the registry is not consulted.
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(GlobalMemory, ForeignValuesAreRefusedAndLeftAlone) {
  void* mine = GlobalAlloc(GMEM_FIXED, 64);
  void* fromHeap = HeapAlloc(GetProcessHeap(), 0, 64);
  auto fromMalloc = std::unique_ptr<void, decltype(&std::free)>(std::malloc(64), &std::free);
  int onStack = 0;
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(fromHeap, nullptr);
  const size_t liveBefore = TEST_GlobalBlocksLive();

  // Each value misses the global registry for its own reason: an address inside a live block, a
  // block of the other allocator, memory from malloc, a stack address and a small number. Only the
  // exact start address of a block is a key, so even one byte past it is unknown.
  void* const foreign[] = {static_cast<char*>(mine) + 1, fromHeap, fromMalloc.get(), &onStack,
                           reinterpret_cast<void*>(1)};
  for (void* value : foreign) {
    SCOPED_TRACE(::testing::Message() << "value " << value);
    EXPECT_EQ(GlobalFree(value), value);
  }
  EXPECT_EQ(TEST_GlobalBlocksLive(), liveBefore);
  // The heap block can still be freed by its own allocator, which shows that the two registries do
  // not share entries.
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, fromHeap)) << "GlobalFree must not have taken it";
  EXPECT_EQ(GlobalFree(mine), nullptr);
}

TEST(GlobalMemory, MovableBlocksAreRefusedAndZeroBytesStillGiveABlock) {
  // A flag bit outside GMEM_FIXED and GMEM_ZEROINIT, so GlobalAlloc returns null before it
  // allocates anything.
  constexpr UINT kMovable = 0x0002;
  EXPECT_EQ(GlobalAlloc(kMovable, 16), nullptr);
  // Allocate raises a size of 0 to 1, so the result is a real address with its own registry entry.
  void* empty = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(ProcessHeap, ZeroFillsOnRequestAndFreesOnce) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(GetProcessHeap(), heap);
  const size_t liveBefore = TEST_HeapBlocksLive();

  // Dirty memory first, so that zeroed blocks cannot be zero by luck.
  std::vector<void*> dirty;
  // All 32 blocks are held until the loop ends, so 32 different addresses get dirtied. Asking
  // later for the same count and size makes it likely that the same memory comes back.
  for (int i = 0; i < 32; ++i) {
    void* block = HeapAlloc(heap, 0, 44);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 44);
    dirty.push_back(block);
  }
  for (void* block : dirty) ASSERT_TRUE(HeapFree(heap, 0, block));
  std::vector<void*> zeroed;
  for (int i = 0; i < 32; ++i) {
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, 44);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 44));
    zeroed.push_back(block);
  }
  EXPECT_EQ(TEST_HeapBlocksLive(), liveBefore + zeroed.size());
  for (void* block : zeroed) EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_EQ(TEST_HeapBlocksLive(), liveBefore);
  EXPECT_FALSE(HeapFree(heap, 0, zeroed.front())) << "a second free must be refused";
  // Unlike an unknown block, null counts as success, provided that the heap handle is right.
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
}

TEST(ProcessHeap, OtherHeapsAndForeignBlocksAreRefused) {
  HANDLE heap = GetProcessHeap();
  int otherHeap = 0;
  // A heap handle is valid only if it equals the address of the one heap object, so the address of
  // any other object is refused, as null is.
  EXPECT_EQ(HeapAlloc(&otherHeap, 0, 16), nullptr);
  EXPECT_EQ(HeapAlloc(nullptr, 0, 16), nullptr);

  void* block = HeapAlloc(heap, 0, 16);
  void* global = GlobalAlloc(GMEM_FIXED, 16);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(global, nullptr);
  // This call fails on the heap handle, before the block is looked up. The next two have the right
  // heap and fail in its registry instead: one block belongs to GlobalAlloc, the other address is
  // 8 bytes into a live block.
  EXPECT_FALSE(HeapFree(&otherHeap, 0, block));
  EXPECT_FALSE(HeapFree(heap, 0, global));
  EXPECT_FALSE(HeapFree(heap, 0, static_cast<char*>(block) + 8));
  // Both refusals left the blocks alive for their real owners.
  EXPECT_TRUE(HeapFree(heap, 0, block));
  EXPECT_EQ(GlobalFree(global), nullptr);
}

}  // namespace
}  // namespace dvrplatform::testing
