// Creating, reading and destroying the message window.
#include "host/src/core/message_window.h"

#include "host/src/core/host_error.h"

namespace dvrview {

MessageWindow::MessageWindow(const PlatformApi& platform) : platform_(platform) {
  window_ = platform_.DvrCreateWindow();
  // A throw here leaves no object behind, so the destructor never runs and DvrDestroyWindow is not
  // called with a null handle.
  if (window_ == nullptr) throw HostError("cannot create the message window");
}

MessageWindow::~MessageWindow() { platform_.DvrDestroyWindow(window_); }

std::vector<MSG> MessageWindow::Take(std::chrono::milliseconds wait) {
  std::vector<MSG> taken;
  // Zero or negative waits skip blocking; cast to DWORD, a negative count would become a huge
  // timeout.
  if (wait.count() > 0) platform_.DvrWaitMessage(window_, static_cast<DWORD>(wait.count()));
  MSG message{};
  while (platform_.PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) taken.push_back(message);
  return taken;
}

}  // namespace dvrview
