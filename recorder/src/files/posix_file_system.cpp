// The file system seam on POSIX calls. Files are opened write-only; readers
// open them on their own, so a recording can be read while it is written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "recorder/src/files/file_system.h"

namespace capturo {
namespace {

class PosixFile final : public WritableFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  int WriteAt(uint64_t offset, std::span<const iovec> pieces, uint64_t* written) override {
    uint64_t ignored = 0;
    uint64_t& total = written ? *written : ignored;
    total = 0;
    // pwritev may write less than asked (a signal, a nearly full disk): go on
    // from where it stopped, so that a short write ends only in an error.
    std::vector<iovec> left(pieces.begin(), pieces.end());
    size_t first = 0;
    while (first < left.size()) {
      const int count = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
      const ssize_t justWritten = ::pwritev(fd_, &left[first], count, static_cast<off_t>(offset));
      if (justWritten < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (justWritten == 0) return EIO;
      offset += static_cast<uint64_t>(justWritten);
      total += static_cast<uint64_t>(justWritten);
      size_t done = static_cast<size_t>(justWritten);
      while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
      if (first < left.size()) {
        left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
        left[first].iov_len -= done;
      }
    }
    return 0;
  }

  int Sync() override { return ::fdatasync(fd_) == 0 ? 0 : errno; }

  int Truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

class Posix final : public FileSystem {
 public:
  int CreateNew(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    file = std::make_unique<PosixFile>(fd);
    return 0;
  }

  int MakeFolders(const std::string& path) override {
    // Each prefix that ends before a '/' in turn, then the whole path.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
      const std::string prefix = path.substr(0, at);
      if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return errno;
      if (at == std::string::npos) break;
    }
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  }

  bool Exists(const std::string& path) override {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
};

}  // namespace

FileSystem& PosixFileSystem() {
  static Posix fileSystem;
  return fileSystem;
}

}  // namespace capturo
