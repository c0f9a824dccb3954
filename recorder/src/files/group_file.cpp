// The group file's 8 bytes.
#include "recorder/src/files/group_file.h"

#include "dvr/recording_media.h"

namespace capturo {

// The first call creates the file; later ones keep using the open file, ignore path and overwrite
// the same 8 bytes at offset 0.
int GroupFile::SetPartCount(FileSystem& fileSystem, const std::string& path, int32_t partCount) {
  if (!file_) {
    if (const int error = fileSystem.CreateNew(path, file_)) return error;
  }
  const DvrGroupHeader header{DVR_GROUP_MAGIC, partCount};
  const iovec piece{const_cast<DvrGroupHeader*>(&header), sizeof header};
  return file_->WriteAt(0, {&piece, 1});
}

// Before a group file exists there is nothing to flush, which counts as success.
int GroupFile::Sync() { return file_ ? file_->Sync() : 0; }

}  // namespace capturo
