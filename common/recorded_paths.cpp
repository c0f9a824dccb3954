// Path arithmetic of the recording files, and the two path-level operations
// of the recorded-file interface (index path, file size).
#include "common/recorded_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "common/recorded_files.h"

namespace dvr {

// Splits a path into folder and extensionless name, and joins those pieces into index and group
// part names. The returned views point into the caller's characters, so these must outlive them.
// Looking for the slash first keeps a dot in a folder name from counting as an extension.
PathParts SplitPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view name = path.substr(nameStart);
  // Without a dot, rfind gives npos and the whole name stays; "a.b.qiv" gives "a.b".
  name = name.substr(0, name.rfind('.'));
  return {path.substr(0, nameStart), name};
}

std::string WithExtension(std::string_view path, std::string_view newExtension) {
  const PathParts parts = SplitPath(path);
  std::string result;
  result.reserve(parts.directory.size() + parts.base.size() + newExtension.size());
  result.append(parts.directory).append(parts.base).append(newExtension);
  return result;
}

std::string GroupPartPath(const PathParts& group, int part, std::string_view extension) {
  std::string result(group.directory);
  result.append(group.base);
  if (part > 0) result.append("_").append(std::to_string(part));
  result.append(extension);
  return result;
}

void IndexPathFor(const char* dataPath, char* out) {
  if (out == nullptr) return;
  const std::string indexPath = WithExtension(dataPath == nullptr ? "" : dataPath, ".idx");
  // One byte is kept back for the terminating NUL.
  const size_t length = std::min(indexPath.size(), size_t{DVR_PATH_SIZE - 1});
  std::memcpy(out, indexPath.data(), length);
  out[length] = '\0';
}

uint64_t FileSize(const char* path) {
  struct stat info {};
  // Folders and devices also give 0, so the result cannot tell them from an empty file.
  if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

}  // namespace dvr
