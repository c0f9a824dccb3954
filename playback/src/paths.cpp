// Bounded reading and writing of path buffers.
#include "playback/src/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace rewindor {

std::string_view BoundedText(std::span<const char> buffer) {
  const size_t limit = std::min(buffer.size(), kMaxPathLength);
  const size_t length = strnlen(buffer.data(), limit);
  return std::string_view(buffer.data(), length);
}

void StorePath(std::span<char, DVR_PATH_SIZE> buffer, std::string_view text) {
  const size_t length = std::min(text.size(), kMaxPathLength);
  // The source may be the buffer itself (a path kept in place): move, then clear.
  std::memmove(buffer.data(), text.data(), length);
  std::fill(buffer.begin() + length, buffer.end(), '\0');
}

namespace {
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SamePath(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool PathStartsWith(std::string_view path, std::string_view prefix) {
  return path.size() >= prefix.size() && SamePath(path.substr(0, prefix.size()), prefix);
}

bool PathExists(std::string_view path) {
  struct stat info {};
  return !path.empty() && ::stat(std::string(path).c_str(), &info) == 0;
}

}  // namespace rewindor
