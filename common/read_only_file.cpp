// A read-only file descriptor with full reads.
#include "common/read_only_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace dvr {

// Holds one descriptor from constructor to destructor; a null path or a failed open leaves it
// negative, so ReadFully returns -1.
ReadOnlyFile::ReadOnlyFile(const char* path) {
  if (path != nullptr) fd_ = open(path, O_RDONLY | O_CLOEXEC);
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) close(fd_);
}

ptrdiff_t ReadOnlyFile::ReadFully(std::span<uint8_t> buffer) {
  if (fd_ < 0) return -1;
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = read(fd_, buffer.data() + done, buffer.size() - done);
    // A signal ended the call before it read anything, so the same position is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ptrdiff_t>(done);
}

}  // namespace dvr
