// Where the bytes of a recording come from: a file on disk, read while a
// recorder or a download may still be writing it, or memory (the fuzz target
// and tests). Reads are positioned, so a reader keeps no file position.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace dvrengine {

class RecordingSource {
 public:
  virtual ~RecordingSource() = default;
  // Reads up to bytes.size() bytes at offset: how many were read (fewer at
  // the end), or nothing when the read failed.
  virtual std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> bytes) = 0;
  // The size now; nothing when it cannot be known.
  virtual std::optional<uint64_t> Size() = 0;
};

class FileSource final : public RecordingSource {
 public:
  // Opened for reading only; null when the file cannot be opened.
  static std::unique_ptr<FileSource> Open(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> bytes) override;
  std::optional<uint64_t> Size() override;

 private:
  explicit FileSource(int fd) : fd_(fd) {}
  int fd_;
};

class MemorySource final : public RecordingSource {
 public:
  // The bytes must outlive the source.
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> bytes) override;
  std::optional<uint64_t> Size() override { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace dvrengine
