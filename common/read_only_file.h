// A file opened for reading only. Others may go on reading and writing it (a
// recording is read while the recorder still writes it); the descriptor is
// closed when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dvr {

class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const char* path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // Reads until buffer is full or the file ends. Returns the number of bytes
  // read, or -1 on a read error.
  ptrdiff_t ReadFully(std::span<uint8_t> buffer);

 private:
  int fd_ = -1;
};

}  // namespace dvr
