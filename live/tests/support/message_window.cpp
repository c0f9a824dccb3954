/*
 * Drains a window's message queue into a buffer, so that waiting for one message loses none of the
 * others that arrive around it.
 */
#include "live/tests/support/message_window.h"

namespace onwatch::testing {

MessageWindow::MessageWindow() : hwnd_(DvrCreateWindow()) {}
MessageWindow::~MessageWindow() { DvrDestroyWindow(hwnd_); }

std::vector<MSG> MessageWindow::Take() {
  MSG msg{};
  while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) pending_.push_back(msg);
  std::vector<MSG> taken;
  taken.swap(pending_);
  return taken;
}

bool MessageWindow::WaitFor(const std::function<bool(const MSG&)>& match, std::chrono::milliseconds limit) {
  // Messages buffered by an earlier wait match too, so the same one satisfies repeated waits until
  // Take.
  for (const MSG& msg : pending_) {
    if (match(msg)) return true;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Raised to at least 1 ms, since a shorter remainder truncates to 0.
    if (!DvrWaitMessage(hwnd_, static_cast<DWORD>(std::max<long long>(left.count(), 1)))) continue;
    MSG msg{};
    while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) {
      pending_.push_back(msg);
      if (match(msg)) return true;
    }
  }
  return false;
}

}  // namespace onwatch::testing
