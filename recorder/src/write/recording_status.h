// What a recording tells about itself while it runs and after it ended: its
// state, why it stopped, its counts, the file it writes and its last log
// line. Written by the recording's threads, read from any thread.
//
// Lock order: the status lock is taken alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "dvr/capturo.h"

namespace capturo {

class RecordingStatus {
 public:
  std::atomic<int> state{CAPTURO_STATE_RECORDING};
  std::atomic<int> reason{CAPTURO_REASON_NONE};
  std::atomic<uint64_t> framesWritten{0};
  std::atomic<uint64_t> framesDropped{0};
  std::atomic<uint64_t> framesDamaged{0};
  std::atomic<uint64_t> bytesWritten{0};
  std::atomic<uint32_t> partsWritten{0};

  // The data file now written (writing) or last written.
  void SetFile(const std::string& path, bool writing);
  std::optional<std::string> FileBeingWritten() const;
  void SetMessage(std::string message);
  void Fill(CapturoStatus& status) const;

 private:
  mutable std::mutex mutex_;
  std::string file_;     // protected by mutex_
  bool writing_ = false; // protected by mutex_
  std::string message_;  // protected by mutex_
};

// Copies text into a fixed field, cut to its size less one, NUL-terminated.
void CopyField(char* field, size_t size, const std::string& text);

}  // namespace capturo
