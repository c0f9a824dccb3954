// The host's message window: the libraries post their notifications to it,
// and the main thread takes them from it.
#pragma once

#include <chrono>
#include <vector>

#include "host/src/core/module_api.h"

namespace dvrview {

class MessageWindow {
 public:
  explicit MessageWindow(const PlatformApi& platform);  // HostError when no window can be made
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND handle() const { return window_; }

  // Every message queued now, after waiting up to `wait` for the first one.
  std::vector<MSG> Take(std::chrono::milliseconds wait);

 private:
  const PlatformApi& platform_;
  HWND window_ = nullptr;
};

}  // namespace dvrview
