// Event notices on their way to every open event stream: each stream reads
// the notices raised after it opened, in order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace dvrsim {

class EventBus {
 public:
  // The sequence number a new reader starts after.
  uint64_t Latest() const;
  void Publish(std::string block);
  // The first notice after `after` (which then moves on), waiting at most
  // `wait`; nothing when none came. A reader that fell more than the kept
  // notices behind skips to the oldest one kept.
  std::optional<std::string> Next(uint64_t& after, std::chrono::milliseconds wait);
  // Wakes every waiting reader, so that it looks at its stream's state.
  void WakeAll();

 private:
  static constexpr size_t kKept = 256;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> notices_;  // guarded by mutex_; the last is number next_ - 1
  uint64_t next_ = 1;                // guarded by mutex_
};

}  // namespace dvrsim
