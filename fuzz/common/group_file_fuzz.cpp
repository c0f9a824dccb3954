// Fuzzes the group operations over arbitrary group file contents, with a few
// part files beside the group: count, list, then delete.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/le_bytes.h"
#include "common/recorded_files.h"
#include "fuzz/common/fuzz_file.h"

using dvr::fuzzing::Require;

// Runs count, list and delete in turn on one group file and checks each result against the signed
// little-endian number at bytes 4 to 7. Parts and group are rewritten for each input, and delete
// comes last, so the earlier modes see the files as written.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* part : {"g.qiv", "g.idx", "g_1.qiv", "g_2.idx", "g_7.qiv"}) dvr::fuzzing::WriteInput(part, {});
  const std::string group = dvr::fuzzing::WriteInput("g.grp", {data, size});
  const int32_t stored = size >= 8 ? static_cast<int32_t>(dvr::LoadLe32(data + 4)) : 0;

  int32_t count = 0;
  const int counted = dvr::GroupFileParts(group.c_str(), dvr::kGroupCount, &count, nullptr);
  // The stored number is returned unchanged, even when negative; a file under 8 bytes fails.
  Require(size >= 8 ? counted == 0 && count == stored : counted == -1, "count mode");

  std::vector<dvr::PathBuffer> list;
  const int listed = dvr::GroupFileParts(group.c_str(), dvr::kGroupList, nullptr, &list);
  if (listed >= 0) {
    Require(list.size() == static_cast<size_t>(listed), "the list has as many entries as the result says");
  } else {
    Require(list.empty(), "no list on failure");
  }
  for (const dvr::PathBuffer& entry : list) Require(std::memchr(entry.data(), 0, entry.size()), "entry terminated");

  const int deleted = dvr::GroupFileParts(group.c_str(), dvr::kGroupDelete, nullptr, nullptr);
  // A negative number counts as nothing to delete: bytes FF FF FF FF store -1 and give 0, not
  // failure.
  Require(deleted == (size < 8 ? -1 : stored > 0 ? stored : 0), "delete mode");
  return 0;
}
