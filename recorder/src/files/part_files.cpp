// Appending to a part's data and index files.
#include "recorder/src/files/part_files.h"

namespace capturo {
namespace {

// Appends frame and index records at offsets the object tracks itself, dataSize_ and indexSize_.
// Each size moves only past records that were written whole, so after a failure CutBack can cut
// the files there. Rewriting the header moves neither size.
static_assert(sizeof(DvrRecordingHeader) == DVR_RECORDING_HEADER_SIZE);
static_assert(sizeof(DvrIndexRecord) == 36);

// iovec has no const pointer, hence the cast; writing only reads through it.
iovec Piece(const void* data, size_t size) { return iovec{const_cast<void*>(data), size}; }

}  // namespace

int PartFiles::Create(FileSystem& fileSystem, const std::string& dataPath, const std::string& indexPath,
                      const DvrRecordingHeader& header, std::unique_ptr<PartFiles>& part) {
  std::unique_ptr<WritableFile> data;
  if (const int error = fileSystem.CreateNew(dataPath, data)) return error;
  std::unique_ptr<WritableFile> index;
  if (const int error = fileSystem.CreateNew(indexPath, index)) {
    data.reset();
    fileSystem.Remove(dataPath);  // ours, just made: no half recording is left behind
    return error;
  }
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<PartFiles> made(new PartFiles(dataPath, std::move(data), std::move(index)));
  if (const int error = made->RewriteHeader(header)) {
    made.reset();
    fileSystem.Remove(dataPath);
    fileSystem.Remove(indexPath);
    return error;
  }
  // The caller's pointer is set only once both files exist and the header is written.
  part = std::move(made);
  return 0;
}

int PartFiles::AppendData(std::span<const iovec> pieces, uint64_t bytes, size_t* wholePieces) {
  *wholePieces = 0;
  if (pieces.empty()) return 0;
  uint64_t written = 0;
  const int error = data_->WriteAt(dataSize_, pieces, &written);
  // Set before the error is looked at, since a failed write may still have put bytes in the file.
  unsynced_ = true;
  if (error == 0) {
    dataSize_ += bytes;
    *wholePieces = pieces.size();
    return 0;
  }
  // With pieces of 100, 50 and 80 bytes and 170 written, the first two count as whole and leave
  // 20, less than 80: dataSize_ grows by 150 and *wholePieces is 2. The 20 torn bytes lie beyond
  // dataSize_, where CutBack removes them.
  for (const iovec& piece : pieces) {
    if (written < piece.iov_len) break;
    written -= piece.iov_len;
    dataSize_ += piece.iov_len;
    ++*wholePieces;
  }
  return error;
}

int PartFiles::AppendIndex(std::span<const DvrIndexRecord> records) {
  if (records.empty()) return 0;
  const iovec piece = Piece(records.data(), records.size_bytes());
  if (const int error = index_->WriteAt(indexSize_, {&piece, 1})) return error;
  indexSize_ += records.size_bytes();
  unsynced_ = true;
  return 0;
}

int PartFiles::RewriteHeader(const DvrRecordingHeader& header) {
  const iovec piece = Piece(&header, sizeof header);
  unsynced_ = true;
  return data_->WriteAt(0, {&piece, 1});
}

int PartFiles::Sync() {
  if (!unsynced_) return 0;
  if (const int error = data_->Sync()) return error;
  if (const int error = index_->Sync()) return error;
  // Cleared only after both flushes succeed, so a failed Sync is done again by the next call.
  unsynced_ = false;
  return 0;
}

void PartFiles::CutBack() {
  data_->Truncate(dataSize_);
  index_->Truncate(indexSize_);
}

}  // namespace capturo
