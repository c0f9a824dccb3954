// Group files: the part count, the part list and deleting a group, over
// group files of every length and every part count.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "common/recorded_files.h"
#include "common/tests/recording_bytes.h"
#include "common/testing/temp_folder.h"

namespace dvr::testing {
namespace {

std::string EntryText(const PathBuffer& entry) { return std::string(entry.data()); }

// Looks at the whole buffer, not just the first character, so bytes left behind a leading
// terminator are caught too.
bool AllZero(const PathBuffer& entry) {
  for (char c : entry) {
    if (c != 0) return false;
  }
  return true;
}

TEST(GroupFileTest, ShortOrMissingGroupFileFailsInEveryMode) {
  TempFolder folder;
  std::vector<uint8_t> group = GroupFile(3);
  for (size_t size : {size_t{0}, size_t{4}, size_t{7}}) {
    // The first pass cuts the vector to nothing, so growing it to 4 and then 7 bytes fills it with
    // zeros. The files differ only in length.
    group.resize(size);
    const std::string path = folder.Write("g.grp", group);
    for (int mode : {int{kGroupDelete}, int{kGroupCount}, int{kGroupList}, 9}) {
      // 55 is a marker: it must survive the call, showing that a failure leaves the caller's count
      // alone.
      int32_t count = 55;
      std::vector<PathBuffer> list;
      EXPECT_EQ(GroupFileParts(path.c_str(), mode, &count, &list), -1) << size << " mode " << mode;
      EXPECT_EQ(count, 55);
    }
  }
  int32_t count = 0;
  EXPECT_EQ(GroupFileParts(folder.Path("missing.grp").c_str(), kGroupCount, &count, nullptr), -1);
  EXPECT_EQ(GroupFileParts(nullptr, kGroupCount, &count, nullptr), -1);
  // Delete mode was among the modes tried, yet a group file too short to read is not removed.
  EXPECT_TRUE(folder.Exists("g.grp"));
}

TEST(GroupFileTest, CountModeGivesTheStoredCount) {
  TempFolder folder;
  // The stored number comes back unchecked, even when it is negative or the largest int32_t.
  for (int32_t stored : {0, 3, -5, 2147483647}) {
    std::vector<uint8_t> bytes = GroupFile(stored);
    bytes.resize(100, 0xEE);  // longer files are read the same way
    const std::string path = folder.Write("g.grp", bytes);
    int32_t count = 0;
    EXPECT_EQ(GroupFileParts(path.c_str(), kGroupCount, &count, nullptr), 0);
    EXPECT_EQ(count, stored);
    // A mode that is none of the named ones succeeds on a readable file, while the same 9 failed
    // on the short ones above.
    EXPECT_EQ(GroupFileParts(path.c_str(), 9, &count, nullptr), 0);
    // Without a place for the result there is no result.
    EXPECT_EQ(GroupFileParts(path.c_str(), kGroupCount, nullptr, nullptr), -1);
    EXPECT_EQ(GroupFileParts(path.c_str(), kGroupList, nullptr, nullptr), -1);
  }
}

TEST(GroupFileTest, ListHasAnEntryPerPartAndEmptyEntriesForMissingParts) {
  TempFolder folder;
  const std::string group = folder.Write("ch01.grp", GroupFile(3));
  folder.Write("ch01.qiv", {});
  folder.Write("ch01_1.idx", {});  // an index alone is no part
  folder.Write("ch01_2.qiv", {});
  folder.Write("ch01_3.qiv", {});  // beyond the count
  // Starts with more entries than the group has parts, so the call must shrink the list to 3 and
  // not just fill its front.
  std::vector<PathBuffer> list(7);
  // A count of 3 covers ch01, ch01_1 and ch01_2: the first part has no number and the last is
  // count - 1.
  ASSERT_EQ(GroupFileParts(group.c_str(), kGroupList, nullptr, &list), 3);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(EntryText(list[0]), folder.Path("ch01.qiv"));
  // The missing part keeps its place, so a position in the list is still the part number.
  EXPECT_TRUE(AllZero(list[1]));
  EXPECT_EQ(EntryText(list[2]), folder.Path("ch01_2.qiv"));
}

TEST(GroupFileTest, NoPartsListsNothingAndDeletesNothing) {
  TempFolder folder;
  folder.Write("ch01.qiv", {});
  // The last value is the smallest int32_t, -2147483648, where even count - 1 would overflow.
  for (int32_t stored : {0, -1, int32_t(0x80000000)}) {
    const std::string group = folder.Write("ch01.grp", GroupFile(stored));
    std::vector<PathBuffer> list(2);
    EXPECT_EQ(GroupFileParts(group.c_str(), kGroupList, nullptr, &list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(GroupFileParts(group.c_str(), kGroupDelete, nullptr, nullptr), 0);
    EXPECT_TRUE(folder.Exists("ch01.qiv"));
  }
}

TEST(GroupFileTest, DeleteRemovesEveryPartItsIndexAndTheGroup) {
  TempFolder folder;
  // Parts 0 to 3. Part 1 has no index, part 3 has only an index and part 2 has neither, so each
  // file must be removed without relying on its partner.
  const std::string group = folder.Write("ch01.grp", GroupFile(4));
  for (const char* name : {"ch01.qiv", "ch01.idx", "ch01_1.qiv", "ch01_3.idx"}) folder.Write(name, {});
  // Files of the folder that are not parts of this group's first 4.
  const char* others[] = {"ch01_4.qiv", "ch01_01.qiv", "ch01_1.qiv.bak", "ch01.txt", "ch02.qiv", "ch01_.qiv"};
  // Near misses: 4 is one past the last part, 01 has a leading zero, ch01_ has no number, and the
  // rest differ in extension or base name.
  for (const char* name : others) folder.Write(name, {});

  EXPECT_EQ(GroupFileParts(group.c_str(), kGroupDelete, nullptr, nullptr), 4);
  for (const char* name : {"ch01.grp", "ch01.qiv", "ch01.idx", "ch01_1.qiv", "ch01_3.idx"}) {
    EXPECT_FALSE(folder.Exists(name)) << name;
  }
  for (const char* name : others) EXPECT_TRUE(folder.Exists(name)) << name;
}

TEST(GroupFileTest, HugeCountIsHandledWithoutAHugeListOrEndlessWork) {
  TempFolder folder;
  const std::string group = folder.Write("ch01.grp", GroupFile(2147483647));
  folder.Write("ch01.qiv", {});
  folder.Write("ch01_2147483646.qiv", {});
  folder.Write("ch01_2147483647.qiv", {});  // part number beyond the count

  const auto began = std::chrono::steady_clock::now();
  // The list would need more than 500 GB: it is refused, not cut short.
  std::vector<PathBuffer> list(3);
  // The largest part number is 2147483646, one less than the count, but the size of the list
  // follows the count and not the few files present.
  EXPECT_EQ(GroupFileParts(group.c_str(), kGroupList, nullptr, &list), -1);
  // The three entries passed in are gone as well, so a refused call leaves no stale paths.
  EXPECT_TRUE(list.empty());
  // Deleting looks only at what is there.
  EXPECT_EQ(GroupFileParts(group.c_str(), kGroupDelete, nullptr, nullptr), 2147483647);
  // A generous limit that still fails if every possible part name is tried, which would mean over
  // two billion lookups.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  EXPECT_FALSE(folder.Exists("ch01.qiv"));
  EXPECT_FALSE(folder.Exists("ch01_2147483646.qiv"));
  EXPECT_TRUE(folder.Exists("ch01_2147483647.qiv"));
  EXPECT_FALSE(folder.Exists("ch01.grp"));
}

TEST(GroupFileTest, LargestListThatIsMade) {
  TempFolder folder;
  const std::string group = folder.Write("ch01.grp", GroupFile(kMaxGroupListParts));
  // Only the last part is written, so the final entry has a path and entry 0 stays all zero.
  const std::string last = "ch01_" + std::to_string(kMaxGroupListParts - 1) + ".qiv";
  folder.Write(last, {});
  std::vector<PathBuffer> list;
  ASSERT_EQ(GroupFileParts(group.c_str(), kGroupList, nullptr, &list), kMaxGroupListParts);
  ASSERT_EQ(list.size(), size_t{kMaxGroupListParts});
  EXPECT_EQ(EntryText(list.back()), folder.Path(last));
  EXPECT_TRUE(AllZero(list[0]));

  // Same path with a count one higher, so group still names it and the limit is tested from both
  // sides.
  folder.Write("ch01.grp", GroupFile(kMaxGroupListParts + 1));
  EXPECT_EQ(GroupFileParts(group.c_str(), kGroupList, nullptr, &list), -1);
}

}  // namespace
}  // namespace dvr::testing
