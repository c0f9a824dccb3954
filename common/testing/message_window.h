// A host window for tests: it collects what a library posts to it, in order.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <vector>

#include "dvr/platform.h"

namespace dvr::testing {

// A message as it was posted.
struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  friend bool operator==(const Posted&, const Posted&) = default;
};
std::ostream& operator<<(std::ostream& out, const Posted& posted);

class MessageWindow {
 public:
  MessageWindow();
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Every message posted since the last Take, oldest first.
  std::vector<Posted> Take();
  // Takes messages until one satisfies match (real time, up to limit); all
  // messages taken so far stay available to the next Take.
  bool WaitFor(const std::function<bool(const Posted&)>& match,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

 private:
  // Moves what the queue holds to pending_; true when match took one of them.
  bool Drain(const std::function<bool(const Posted&)>* match);

  HWND hwnd_;
  std::vector<Posted> pending_;
};

}  // namespace dvr::testing
