// Paths as the playback library meets them: in fixed 260-byte buffers that
// the host, the engine or the recorder module filled and may have left
// without a terminating NUL. (They are compared with the common text helpers:
// ASCII letters folded, everything else exact.)
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "dvr/status_records.h"

namespace rewindor {

// The longest path a 260-byte buffer holds with its NUL.
inline constexpr size_t kMaxPathLength = DVR_PATH_SIZE - 1;

// The text of a buffer up to its first NUL, never reaching past the buffer
// and never longer than kMaxPathLength: an unterminated path is cut there.
std::string_view BoundedText(std::span<const char> buffer);
inline std::string_view BoundedPath(const char* buffer) {
  return BoundedText(std::span<const char>(buffer, DVR_PATH_SIZE));
}

// Copies text into a path buffer, cut to kMaxPathLength, and clears the rest
// of the buffer so that no old bytes remain behind the NUL.
void StorePath(std::span<char, DVR_PATH_SIZE> buffer, std::string_view text);

// True when an existing regular file or directory is at path.
bool PathExists(std::string_view path);

}  // namespace rewindor
