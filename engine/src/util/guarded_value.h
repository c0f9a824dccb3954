// A small value (a callback table, a setting) that one thread sets and others
// read as a whole, each read a copy, so that nobody calls out holding the lock.
#pragma once

#include <mutex>

namespace dvrengine {

template <typename T>
class GuardedValue {
 public:
  void Set(const T& value) {
    std::lock_guard lock(mutex_);
    value_ = value;
  }
  // Changes the value in place, under the lock.
  template <typename F>
  void Update(F&& change) {
    std::lock_guard lock(mutex_);
    change(value_);
  }
  T Get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace dvrengine
