// What the player knows of its host: the window that receives its messages
// and the two callbacks, each registered once. The host's thread sets them;
// engine threads read them to post and to call back.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "dvr/platform.h"
#include "dvr/rewindor.h"

namespace rewindor {

class HostWindow {
 public:
  // Sets the window unless one is set; true when it was set.
  bool SetIfNone(HWND hwnd);
  // Replaces the window when hwnd is not null.
  void ReplaceWith(HWND hwnd);
  bool IsSet() const { return hwnd_.load(std::memory_order_acquire) != nullptr; }
  // Posts to the window; false when none is set or the post failed.
  bool Post(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  std::atomic<HWND> hwnd_{nullptr};
};

// lParam with two 16-bit halves.
inline LPARAM HighLowParam(int high, int low) {
  return static_cast<LPARAM>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}

// A callback and its user value that can be set once and read from any thread.
template <class Pair>
class SetOnce {
 public:
  bool TrySet(const Pair& pair) {
    int expected = kEmpty;
    if (!state_.compare_exchange_strong(expected, kWriting, std::memory_order_acquire)) return false;
    value_ = pair;
    state_.store(kReady, std::memory_order_release);
    return true;
  }
  std::optional<Pair> Get() const {
    if (state_.load(std::memory_order_acquire) != kReady) return std::nullopt;
    return value_;
  }

 private:
  static constexpr int kEmpty = 0, kWriting = 1, kReady = 2;
  std::atomic<int> state_{kEmpty};
  Pair value_{};
};

using DisplayCallbackSlot = SetOnce<RewindorDisplayCallbackPair>;
using PlayCallbackSlot = SetOnce<RewindorPlayCallbackPair>;

}  // namespace rewindor
