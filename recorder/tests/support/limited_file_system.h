// The real disk with a fault in front of it: files created under one folder
// share a byte budget, and a write past it writes what still fits and fails
// with "no space left", as a disk that fills up does.
#pragma once

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include "recorder/src/files/file_system.h"

namespace capturo::testing {

class LimitedFileSystem final : public FileSystem {
 public:
  // Files under folder may hold budgetBytes between them.
  LimitedFileSystem(std::string folder, uint64_t budgetBytes) : folder_(std::move(folder)), left_(budgetBytes) {}

  int CreateNew(const std::string& path, std::unique_ptr<WritableFile>& file) override;
  int MakeFolders(const std::string& path) override { return PosixFileSystem().MakeFolders(path); }
  bool Exists(const std::string& path) override { return PosixFileSystem().Exists(path); }
  int Remove(const std::string& path) override { return PosixFileSystem().Remove(path); }

  uint64_t left() const { return left_.load(); }

 private:
  const std::string folder_;
  std::atomic<uint64_t> left_;
};

}  // namespace capturo::testing
