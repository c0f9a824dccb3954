// Files kept in memory, so that the fuzzer can write recordings as fast as
// it makes them and look at every byte written.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "recorder/src/files/file_system.h"

namespace capturo::fuzzing {

// Keeps each file as a byte vector in a map keyed by path. CreateNew hands out a writer holding a
// reference to its vector, so each write shows at once in files(). Adding other files doesn't move
// a map's vectors, but a writer must not be used once its file is removed or this object is gone.
class MemoryFileSystem final : public FileSystem {
 public:
  int CreateNew(const std::string& path, std::unique_ptr<WritableFile>& file) override {
    if (files_.count(path)) return EEXIST;
    file = std::make_unique<MemoryFile>(files_[path]);
    return 0;
  }
  int MakeFolders(const std::string&) override { return 0; }
  bool Exists(const std::string& path) override { return files_.count(path) != 0; }
  int Remove(const std::string& path) override { return files_.erase(path) ? 0 : ENOENT; }

  const std::map<std::string, std::vector<uint8_t>>& files() const { return files_; }

 private:
  class MemoryFile final : public WritableFile {
   public:
    explicit MemoryFile(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int WriteAt(uint64_t offset, std::span<const iovec> pieces, uint64_t* written) override {
      for (const iovec& piece : pieces) {
        // Grows only when a piece passes the end, so rewriting earlier bytes keeps the later ones.
        // A gap is filled with zeros: 4 bytes at offset 10 of an empty file make it 14 long.
        if (bytes_.size() < offset + piece.iov_len) bytes_.resize(offset + piece.iov_len);
        std::memcpy(bytes_.data() + offset, piece.iov_base, piece.iov_len);
        offset += piece.iov_len;
        if (written) *written += piece.iov_len;
      }
      return 0;
    }
    int Sync() override { return 0; }
    int Truncate(uint64_t size) override {
      bytes_.resize(size);
      return 0;
    }

   private:
    std::vector<uint8_t>& bytes_;
  };

  std::map<std::string, std::vector<uint8_t>> files_;
};

}  // namespace capturo::fuzzing
