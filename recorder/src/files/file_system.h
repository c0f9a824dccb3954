// The narrow seam through which a recording touches the disk: create a new
// file, write at an offset, flush, cut back; make folders. The module uses the
// POSIX implementation; tests put one in front of it that fails on demand
// (a disk that fills up).
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace capturo {

// Results are 0 on success or the errno value of the failure.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes every byte of pieces, in order, from offset on. *written (when
  // given) receives how many bytes reached the file, also on failure.
  virtual int WriteAt(uint64_t offset, std::span<const iovec> pieces, uint64_t* written = nullptr) = 0;
  // Flushes what was written to the disk.
  virtual int Sync() = 0;
  // Cuts the file to size bytes.
  virtual int Truncate(uint64_t size) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Creates path, which must not exist yet (EEXIST when it does), for writing.
  virtual int CreateNew(const std::string& path, std::unique_ptr<WritableFile>& file) = 0;
  // Creates path and every missing folder above it; 0 also when it exists.
  virtual int MakeFolders(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual int Remove(const std::string& path) = 0;
};

// The real disk.
FileSystem& PosixFileSystem();

}  // namespace capturo
