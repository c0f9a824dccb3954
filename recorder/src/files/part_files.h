// The two files of one recording part, its data file and its index, written
// only by appending (and by rewriting the data file's header), so that a
// reader sees whole records up to where writing has got.
#pragma once

#include <sys/uio.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "dvr/recording_media.h"
#include "recorder/src/files/file_system.h"

namespace capturo {

class PartFiles {
 public:
  // Creates both files (neither may exist) and writes header. Results here
  // and below: 0 or the errno value of the failure.
  static int Create(FileSystem& fileSystem, const std::string& dataPath, const std::string& indexPath,
                    const DvrRecordingHeader& header, std::unique_ptr<PartFiles>& part);

  // Appends bytes (the sum of pieces, each one whole frame record) to the
  // data file. *wholePieces receives how many pieces reached it whole, also
  // when the write fails partway (a disk that filled up): those stay.
  int AppendData(std::span<const iovec> pieces, uint64_t bytes, size_t* wholePieces);
  int AppendIndex(std::span<const DvrIndexRecord> records);
  int RewriteHeader(const DvrRecordingHeader& header);
  int Sync();
  // After a failure: cuts both files back to what was last written whole, so
  // that neither ends in a torn record. Best effort.
  void CutBack();

  uint64_t dataSize() const { return dataSize_; }
  const std::string& dataPath() const { return dataPath_; }

 private:
  PartFiles(std::string dataPath, std::unique_ptr<WritableFile> data, std::unique_ptr<WritableFile> index)
      : dataPath_(std::move(dataPath)), data_(std::move(data)), index_(std::move(index)) {}

  std::string dataPath_;
  std::unique_ptr<WritableFile> data_;
  std::unique_ptr<WritableFile> index_;
  uint64_t dataSize_ = DVR_RECORDING_HEADER_SIZE;
  uint64_t indexSize_ = 0;
  bool unsynced_ = true;
};

}  // namespace capturo
