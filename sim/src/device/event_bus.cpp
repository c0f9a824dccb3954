/*
 * Keeps the latest notices in a numbered queue; readers hold their own position, so reading
 * removes nothing for the others.
 */
#include "sim/src/device/event_bus.h"

namespace dvrsim {

uint64_t EventBus::Latest() const {
  std::lock_guard lock(mutex_);
  return next_ - 1;
}

void EventBus::Publish(std::string block) {
  {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(block));
    ++next_;
    if (notices_.size() > kKept) notices_.pop_front();
  }
  changed_.notify_all();
}

std::optional<std::string> EventBus::Next(uint64_t& after, std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return next_ - 1 > after; });
  if (next_ - 1 <= after) return std::nullopt;
  const uint64_t oldest = next_ - notices_.size();
  // With next_ at 301 and 256 notices kept, the oldest is 45: a reader at 10 moves to 44 and gets
  // 45.
  if (after + 1 < oldest) after = oldest - 1;
  std::string notice = notices_[after + 1 - oldest];
  ++after;
  return notice;
}

void EventBus::WakeAll() { changed_.notify_all(); }

}  // namespace dvrsim
