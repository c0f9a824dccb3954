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

bool PathExists(std::string_view path) {
  struct stat info {};
  return !path.empty() && ::stat(std::string(path).c_str(), &info) == 0;
}

}  // namespace rewindor
