// A thread-safe table from handle values to the objects behind them. Every
// export that takes a handle looks it up here first, so a value that was never
// handed out, or whose object is gone, is refused instead of dereferenced.
//
// Lock order of the whole platform: every lock is a leaf. A registry's lock is
// released before the object found is locked (window, event, wave-out
// device), the fake device hub copies its devices out before it calls them,
// and no lock is held while a host callback (WOM_*) runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "common/mutex.h"

namespace dvrplatform {

// A fresh opaque handle value, never handed out before in this process, so a
// stale handle can never come to name a newer object. Values are spaced and
// offset so that they look like no small integer.
std::uintptr_t NewHandleValue();

// T is an owning pointer: std::shared_ptr for objects that several threads use
// at once (windows, devices), std::unique_ptr for memory blocks.
template <class T>
class Registry {
 public:
  // False when key is already present (the value is then dropped).
  bool Insert(std::uintptr_t key, T value) {
    dvr::MutexLock lock(mutex_);
    return entries_.emplace(key, std::move(value)).second;
  }

  // A copy of the owning pointer, or an empty one when key is unknown.
  T Find(std::uintptr_t key) const {
    dvr::MutexLock lock(mutex_);
    auto it = entries_.find(key);
    return it == entries_.end() ? T{} : it->second;
  }

  // Removes key and hands back what it owned; empty when key is unknown.
  T Take(std::uintptr_t key) {
    dvr::MutexLock lock(mutex_);
    auto node = entries_.extract(key);
    return node ? std::move(node.mapped()) : T{};
  }

  std::size_t Size() const {
    dvr::MutexLock lock(mutex_);
    return entries_.size();
  }

 private:
  mutable dvr::Mutex mutex_;
  std::unordered_map<std::uintptr_t, T> entries_ GUARDED_BY(mutex_);
};

template <class Handle>
std::uintptr_t KeyOf(Handle handle) {
  return reinterpret_cast<std::uintptr_t>(handle);
}

}  // namespace dvrplatform
