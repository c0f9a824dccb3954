// Writing download files with POSIX calls.
#include "engine/src/download/local_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dvrengine {

namespace {

// Writes files with pwrite at explicit offsets and sorts errno into lack of room or other failure.
// Append and Rewrite both go through WriteAt, which repeats short writes until all is written or
// one fails, and size_ keeps how far the file reaches.
WriteOutcome FromErrno(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? WriteOutcome::kDiskFull : WriteOutcome::kFailed;
}

}  // namespace

WriteOutcome LocalFile::Create(const std::string& path, std::unique_ptr<LocalFile>& out) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return FromErrno(errno);
  // The constructor is private, so make_unique cannot call it.
  out.reset(new LocalFile(fd));
  return WriteOutcome::kWritten;
}

LocalFile::~LocalFile() { ::close(fd_); }

WriteOutcome LocalFile::WriteAt(uint64_t offset, std::span<const uint8_t> bytes, size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    // Trying again after a write of nothing could loop forever.
    if (wrote == 0) return WriteOutcome::kDiskFull;
    done += static_cast<size_t>(wrote);
  }
  return WriteOutcome::kWritten;
}

WriteOutcome LocalFile::Append(std::span<const uint8_t> bytes) {
  size_t done = 0;
  const WriteOutcome outcome = WriteAt(size_, bytes, done);
  // Counted on failure too, so size_ matches what is in the file.
  size_ += done;
  return outcome;
}

WriteOutcome LocalFile::Rewrite(std::span<const uint8_t> bytes) {
  size_t done = 0;
  const WriteOutcome outcome = WriteAt(0, bytes, done);
  // Rewriting does not shorten the file: 8 bytes over 100 leave 100.
  size_ = std::max<uint64_t>(size_, done);
  return outcome;
}

}  // namespace dvrengine
