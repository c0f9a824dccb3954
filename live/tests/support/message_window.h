// A host window for tests: collects what the library posts.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "dvr/platform.h"

namespace onwatch::testing {

class MessageWindow {
 public:
  MessageWindow();
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Every message posted since the last Take, in order.
  std::vector<MSG> Take();
  // Takes messages until one satisfies match (real time, up to limit); all
  // messages taken so far stay available to the next Take.
  bool WaitFor(const std::function<bool(const MSG&)>& match,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

 private:
  HWND hwnd_;
  std::vector<MSG> pending_;
};

}  // namespace onwatch::testing
