// The device's simulated disk: a folder holding its recordings in the
// recording media format, each made from the device's own pictures and
// sound the first time it is fetched.
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "sim/src/device/profile.h"
#include "sim/src/device/recording_entry.h"

namespace dvrsim {

class RecordingStore {
 public:
  // folder empty: a new folder under /tmp, removed with the store.
  RecordingStore(std::string folder, DeviceFacts facts);
  ~RecordingStore();
  RecordingStore(const RecordingStore&) = delete;
  RecordingStore& operator=(const RecordingStore&) = delete;

  bool ok() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

  // The path of one file of a recording (part 0.., or its group file), the
  // recording made first when it is not there yet; nothing when it cannot be.
  std::optional<std::string> PathOf(const RecordingEntry& recording, RecordingFile file, int part);

  // Where each file of a recording lies: base.qiv, base_k.qiv, base.idx, base_k.idx, base.grp.
  std::string FileName(const std::string& name, RecordingFile file, int part) const;

 private:
  bool Make(const RecordingEntry& recording);

  std::string folder_;
  bool owned_ = false;
  const DeviceFacts facts_;
  std::mutex mutex_;
  std::set<std::string> made_;  // guarded by mutex_
};

}  // namespace dvrsim
