// Group files: the part count of a recording split into several data files,
// and the operations over its parts (count, list, delete).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/le_bytes.h"
#include "common/read_only_file.h"
#include "common/recorded_files.h"
#include "common/recorded_paths.h"

namespace dvr {
namespace {

constexpr size_t kGroupHeaderSize = 8;
constexpr size_t kPartCountOffset = 4;
constexpr std::string_view kDataExtension = ".qiv";
constexpr std::string_view kIndexExtension = ".idx";

struct PartFile {
  int part;
  bool isData;  // base[_k].qiv rather than base[_k].idx
};

// Which part file of the group a directory entry is, if any: "base.qiv" or
// "base.idx" for part 0, "base_k.qiv" or "base_k.idx" for 1 <= k < count
// (k in decimal without leading zeros).
std::optional<PartFile> PartFileOf(std::string_view name, std::string_view base, int32_t count) {
  if (name.substr(0, base.size()) != base) return std::nullopt;
  std::string_view rest = name.substr(base.size());
  int part = 0;
  if (!rest.empty() && rest.front() == '_') {
    rest.remove_prefix(1);
    if (rest.empty() || rest.front() < '1' || rest.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), part);
    if (error != std::errc{} || part >= count) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  }
  if (rest == kDataExtension) return PartFile{part, true};
  if (rest == kIndexExtension) return PartFile{part, false};
  return std::nullopt;
}

struct FoundPart {
  std::string path;
  PartFile file;
};

// The files of the group's first count parts that are in the group's
// directory. Looking through the directory once, rather than trying every
// possible name, keeps the work bounded by what is on disk whatever count the
// group file holds.
std::vector<FoundPart> FindPartFiles(const PathParts& group, int32_t count) {
  std::vector<FoundPart> found;
  const std::string directory = group.directory.empty() ? std::string(".") : std::string(group.directory);
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
  if (!dir) return found;
  while (const dirent* entry = readdir(dir.get())) {
    if (const auto file = PartFileOf(entry->d_name, group.base, count)) {
      found.push_back({std::string(group.directory) + entry->d_name, *file});
    }
  }
  return found;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The list of count entries: the path of each part whose data file exists, an
// all-zero entry for a missing part. False when the list cannot be made.
bool ListParts(const PathParts& group, int32_t count, std::vector<PathBuffer>& list) {
  // A count read from a damaged file must not turn into an allocation of
  // gigabytes (each entry is DVR_PATH_SIZE bytes).
  if (count > kMaxGroupListParts) return false;
  try {
    list.assign(static_cast<size_t>(count), PathBuffer{});
    for (const FoundPart& found : FindPartFiles(group, count)) {
      // A part whose path does not fit an entry is left out like a missing
      // one: a cut path would name some other file.
      if (!found.file.isData || found.path.size() >= DVR_PATH_SIZE || !Exists(found.path)) continue;
      std::memcpy(list[static_cast<size_t>(found.file.part)].data(), found.path.data(), found.path.size());
    }
  } catch (const std::bad_alloc&) {
    list.clear();
    return false;
  }
  return true;
}

}  // namespace

int GroupFileParts(const char* groupPath, int mode, int32_t* countOut, std::vector<PathBuffer>* listOut) {
  std::array<uint8_t, kGroupHeaderSize> header;
  {
    ReadOnlyFile file(groupPath);
    if (file.ReadFully(header) != static_cast<ptrdiff_t>(header.size())) return -1;
  }
  const auto count = static_cast<int32_t>(LoadLe32(&header[kPartCountOffset]));
  const PathParts group = SplitPath(groupPath);

  switch (mode) {
    case kGroupCount:
      if (countOut == nullptr) return -1;
      *countOut = count;
      return 0;
    case kGroupList:
      if (listOut == nullptr) return -1;
      listOut->clear();
      if (count <= 0) return 0;
      return ListParts(group, count, *listOut) ? count : -1;
    case kGroupDelete:
      if (count <= 0) return 0;
      for (const FoundPart& found : FindPartFiles(group, count)) unlink(found.path.c_str());
      unlink(groupPath);
      return count;
    default:
      return 0;
  }
}

}  // namespace dvr
