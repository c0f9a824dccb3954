// Snapshots of a recording's status.
#include "recorder/src/write/recording_status.h"

#include <cstring>

namespace capturo {

// Fills a caller's fixed-size status struct from atomics and from strings guarded by one mutex.
// Text is cut to size - 1 bytes and the rest zeroed, so size must be at least 1; a 5-byte field
// given "abcdef" holds "abcd" and a NUL.
void CopyField(char* field, size_t size, const std::string& text) {
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, size - length);
}

void RecordingStatus::SetFile(const std::string& path, bool writing) {
  std::lock_guard lock(mutex_);
  file_ = path;
  writing_ = writing;
}

std::optional<std::string> RecordingStatus::FileBeingWritten() const {
  std::lock_guard lock(mutex_);
  // file_ outlives the writing, so Fill can still show the last file when this returns nothing.
  if (!writing_ || file_.empty()) return std::nullopt;
  return file_;
}

void RecordingStatus::SetMessage(std::string message) {
  std::lock_guard lock(mutex_);
  message_ = std::move(message);
}

void RecordingStatus::Fill(CapturoStatus& status) const {
  status = CapturoStatus{};
  // Each value is loaded on its own, so a snapshot taken while recording may mix moments.
  status.state = state.load();
  status.reason = reason.load();
  status.framesWritten = framesWritten.load();
  status.framesDropped = framesDropped.load();
  status.framesDamaged = framesDamaged.load();
  status.bytesWritten = bytesWritten.load();
  status.partsWritten = partsWritten.load();
  std::lock_guard lock(mutex_);
  CopyField(status.filePath, sizeof status.filePath, file_);
  CopyField(status.message, sizeof status.message, message_);
}

}  // namespace capturo
