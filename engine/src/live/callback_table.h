// The live library's callbacks as registered (slot 7), read by every
// receiving thread before it calls back.
#pragma once

#include <mutex>

#include "dvr/stream_engine.h"

namespace dvrengine {

class CallbackTable {
 public:
  void Set(const DvrLiveCallbacks& callbacks) {
    std::lock_guard lock(mutex_);
    table_ = callbacks;
  }
  // A copy: the caller calls back without holding the lock.
  DvrLiveCallbacks Get() const {
    std::lock_guard lock(mutex_);
    return table_;
  }

 private:
  mutable std::mutex mutex_;
  DvrLiveCallbacks table_{};
};

}  // namespace dvrengine
