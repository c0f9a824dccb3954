// The group file of a split recording: how many parts it has. Written when
// the second part begins, and its count raised as each later part begins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "recorder/src/files/file_system.h"

namespace capturo {

class GroupFile {
 public:
  // Creates the group file (it must not exist) with partCount parts, or
  // rewrites the count of the one already made. 0 or an errno value.
  int SetPartCount(FileSystem& fileSystem, const std::string& path, int32_t partCount);
  int Sync();

 private:
  std::unique_ptr<WritableFile> file_;
};

}  // namespace capturo
