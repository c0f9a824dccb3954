// Positioned reads of recordings from files and from memory.
#include "engine/src/media/recording_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dvrengine {

// Gives positioned reads over a file descriptor or a span of memory. FileSource::Open returns an
// object only for a regular file, and that object owns the descriptor until its destructor closes
// it. Size asks the file anew on each call, so growth is seen.
std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  // A folder or a device opens but is no recording.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileSource>(new FileSource(fd));
}

FileSource::~FileSource() { ::close(fd_); }

std::optional<size_t> FileSource::ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // pread may return fewer bytes than asked, so the loop runs until the span is full or a read
    // gives 0.
    const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::optional<uint64_t> FileSource::Size() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::optional<size_t> MemorySource::ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
  // Also keeps the subtraction below from wrapping when offset lies past the end.
  if (offset >= bytes_.size() || bytes.empty()) return size_t{0};
  const size_t count = std::min<uint64_t>(bytes.size(), bytes_.size() - offset);
  std::memcpy(bytes.data(), bytes_.data() + offset, count);
  return count;
}

}  // namespace dvrengine
