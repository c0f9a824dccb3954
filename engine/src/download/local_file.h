// A file a download writes, created or emptied at open, with a write that
// tells a full disk apart from other failures.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace dvrengine {

enum class WriteOutcome {
  kWritten,
  kDiskFull,  // no room left, a quota or a size limit reached
  kFailed,    // any other failure
};

class LocalFile {
 public:
  // kWritten with the file open, or why it could not be created.
  static WriteOutcome Create(const std::string& path, std::unique_ptr<LocalFile>& out);
  ~LocalFile();
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  // Appends all of bytes; on failure the file keeps what fitted.
  WriteOutcome Append(std::span<const uint8_t> bytes);
  // Writes bytes at offset 0 (a small file written whole again).
  WriteOutcome Rewrite(std::span<const uint8_t> bytes);
  uint64_t size() const { return size_; }

 private:
  explicit LocalFile(int fd) : fd_(fd) {}
  // done: the bytes written, also when it fails halfway.
  WriteOutcome WriteAt(uint64_t offset, std::span<const uint8_t> bytes, size_t& done);

  int fd_;
  uint64_t size_ = 0;
};

}  // namespace dvrengine
