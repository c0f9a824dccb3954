// The test host window over the platform's message queue.
#include "common/testing/message_window.h"

#include <algorithm>
#include <ostream>

namespace dvr::testing {

// Collects a window's posted messages in pending_ and lets a test wait for one of them. Take and
// WaitFor both fill pending_ through Drain, but only Take empties it.
std::ostream& operator<<(std::ostream& out, const Posted& posted) {
  return out << "{" << posted.message << ", " << posted.wParam << ", 0x" << std::hex << posted.lParam << std::dec
             << "}";
}

MessageWindow::MessageWindow() : hwnd_(DvrCreateWindow()) {}
MessageWindow::~MessageWindow() { DvrDestroyWindow(hwnd_); }

bool MessageWindow::Drain(const std::function<bool(const Posted&)>* match) {
  MSG msg{};
  while (PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE)) {
    pending_.push_back({msg.message, msg.wParam, msg.lParam});
    // Stopping at the match leaves later messages in the queue for the next Drain.
    if (match && (*match)(pending_.back())) return true;
  }
  return false;
}

std::vector<Posted> MessageWindow::Take() {
  Drain(nullptr);
  std::vector<Posted> taken;
  taken.swap(pending_);
  return taken;
}

bool MessageWindow::WaitFor(const std::function<bool(const Posted&)>& match, std::chrono::milliseconds limit) {
  // Drain tests only newly removed messages, so those already collected are searched here first.
  if (std::any_of(pending_.begin(), pending_.end(), match)) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The cast to milliseconds rounds down, so a remainder under 1 ms would become 0; the minimum
    // of 1 also keeps a negative remainder out of the unsigned DWORD.
    if (!DvrWaitMessage(hwnd_, static_cast<DWORD>(std::max<long long>(left.count(), 1)))) continue;
    if (Drain(&match)) return true;
  }
  return false;
}

}  // namespace dvr::testing
