// Window messages: a registry of live windows, each with a FIFO message queue
// that any thread may post to and any thread may read or wait on.
//
// Locks: the registry's lock is never held while a window's lock is taken
// (a window is found, the registry lock released, then the window locked).
#include <chrono>
#include <deque>
#include <memory>

#include "common/export_boundary.h"
#include "common/mutex.h"
#include "dvr/platform.h"
#include "platform/process_wide.h"
#include "platform/registry.h"

namespace dvrplatform {
namespace {

DWORD MonotonicMilliseconds() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Which messages a read takes: a number range, both bounds 0 meaning all.
// WM_QUIT always matches, so that a loop reading a range of numbers still
// sees the request to end.
struct MessageFilter {
  UINT min = 0;
  UINT max = 0;

  bool Matches(UINT message) const {
    if (message == WM_QUIT || (min == 0 && max == 0)) return true;
    return min <= message && message <= max;
  }
};

class Window {
 public:
  bool Post(const MSG& msg) {
    {
      dvr::MutexLock lock(mutex_);
      if (destroyed_) return false;
      queue_.push_back(msg);
    }
    // Every reader re-checks its own filter, so all of them must look.
    changed_.SignalAll();
    return true;
  }

  bool Peek(MSG& out, MessageFilter filter, bool remove) {
    dvr::MutexLock lock(mutex_);
    return TakeLocked(out, filter, remove);
  }

  // True with a message; false when the window is destroyed first.
  bool Get(MSG& out, MessageFilter filter) {
    dvr::MutexLock lock(mutex_);
    for (;;) {
      if (destroyed_) return false;
      if (TakeLocked(out, filter, true)) return true;
      changed_.Wait(mutex_);
    }
  }

  // True when any message is queued within the time limit.
  bool Wait(DWORD timeoutMs) {
    dvr::MutexLock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!destroyed_ && queue_.empty()) {
      if (timeoutMs == INFINITE) {
        changed_.Wait(mutex_);
      } else if (!changed_.WaitUntil(mutex_, deadline)) {
        break;
      }
    }
    return !destroyed_ && !queue_.empty();
  }

  void Destroy() {
    {
      dvr::MutexLock lock(mutex_);
      destroyed_ = true;
      queue_.clear();
    }
    changed_.SignalAll();
  }

 private:
  bool TakeLocked(MSG& out, MessageFilter filter, bool remove) REQUIRES(mutex_) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (!filter.Matches(it->message)) continue;
      out = *it;
      if (remove) queue_.erase(it);
      return true;
    }
    return false;
  }

  dvr::Mutex mutex_;
  dvr::CondVar changed_;  // a message was posted or the window destroyed
  std::deque<MSG> queue_ GUARDED_BY(mutex_);
  bool destroyed_ GUARDED_BY(mutex_) = false;
};

using WindowRegistry = Registry<std::shared_ptr<Window>>;

WindowRegistry& Windows() { return ProcessWide<WindowRegistry>(); }

std::shared_ptr<Window> FindWindow(HWND hwnd) { return Windows().Find(KeyOf(hwnd)); }

}  // namespace
}  // namespace dvrplatform

using dvrplatform::FindWindow;
using dvrplatform::MessageFilter;

extern "C" {

HWND DvrCreateWindow(void) {
  return dvr::AtBoundary<HWND>(nullptr, [] {
    auto window = std::make_shared<dvrplatform::Window>();
    auto key = dvrplatform::NewHandleValue();
    dvrplatform::Windows().Insert(key, std::move(window));
    return reinterpret_cast<HWND>(key);
  });
}

BOOL DvrDestroyWindow(HWND hwnd) {
  auto window = dvrplatform::Windows().Take(dvrplatform::KeyOf(hwnd));
  if (!window) return FALSE;
  window->Destroy();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = FindWindow(hwnd);
  if (!window) return FALSE;
  // Out of memory: the message is not queued.
  return dvr::AtBoundary<BOOL>(FALSE, [&] {
    return window->Post(MSG{hwnd, message, wParam, lParam, dvrplatform::MonotonicMilliseconds()}) ? TRUE : FALSE;
  });
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  auto window = FindWindow(hwnd);
  if (!window) return FALSE;
  return window->Peek(*msg, MessageFilter{filterMin, filterMax}, (removeFlags & PM_REMOVE) != 0)
             ? TRUE
             : FALSE;
}

int GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  auto window = FindWindow(hwnd);
  if (!window || !window->Get(*msg, MessageFilter{filterMin, filterMax})) return -1;
  return msg->message == WM_QUIT ? 0 : 1;
}

BOOL DvrWaitMessage(HWND hwnd, DWORD timeoutMs) {
  auto window = FindWindow(hwnd);
  return window && window->Wait(timeoutMs) ? TRUE : FALSE;
}

}  // extern "C"
