// A write budget in front of the real disk.
#include "recorder/tests/support/limited_file_system.h"

#include <algorithm>
#include <vector>

namespace capturo::testing {
namespace {

// Each file keeps a reference to the file system's counter, so the LimitedFileSystem must outlive
// the files it created.
class LimitedFile final : public WritableFile {
 public:
  LimitedFile(std::unique_ptr<WritableFile> file, std::atomic<uint64_t>& left) : file_(std::move(file)), left_(left) {}

  int WriteAt(uint64_t offset, std::span<const iovec> pieces, uint64_t* written) override {
    uint64_t wanted = 0;
    for (const iovec& piece : pieces) wanted += piece.iov_len;
    uint64_t left = left_.load();
    uint64_t granted = 0;
    // A failed exchange reloads left, and the grant is worked out again from it, so two files
    // writing at once cannot spend the same bytes.
    do {
      granted = std::min(wanted, left);
    } while (!left_.compare_exchange_weak(left, left - granted));
    if (granted == wanted) return file_->WriteAt(offset, pieces, written);
    // What still fits reaches the file, then the disk is full.
    std::vector<iovec> fitting;
    // Pieces of 100 and 50 bytes with 120 granted become 100 and 20; the second is cut, not
    // dropped.
    for (uint64_t room = granted; const iovec& piece : pieces) {
      if (room == 0) break;
      const size_t take = static_cast<size_t>(std::min<uint64_t>(room, piece.iov_len));
      fitting.push_back(iovec{piece.iov_base, take});
      room -= take;
    }
    // Set first because with nothing granted the real file is not called and would leave the count
    // untouched.
    if (written) *written = 0;
    if (!fitting.empty()) file_->WriteAt(offset, fitting, written);
    return ENOSPC;
  }
  int Sync() override { return file_->Sync(); }
  // Truncating gives nothing back to the budget, which counts bytes written, not bytes held.
  int Truncate(uint64_t size) override { return file_->Truncate(size); }

 private:
  std::unique_ptr<WritableFile> file_;
  std::atomic<uint64_t>& left_;
};

}  // namespace

int LimitedFileSystem::CreateNew(const std::string& path, std::unique_ptr<WritableFile>& file) {
  std::unique_ptr<WritableFile> real;
  // The real file is created first, so its error is returned before file is touched.
  if (const int error = PosixFileSystem().CreateNew(path, real)) return error;
  if (path.rfind(folder_, 0) == 0) {
    file = std::make_unique<LimitedFile>(std::move(real), left_);
  } else {
    file = std::move(real);
  }
  return 0;
}

}  // namespace capturo::testing
