// Events: wait objects that one side (the host) creates and waits on and the
// other (a library) signals, such as the event a live library sets after each
// picture it copies for the host's motion detection. Handles live in a
// registry, so any value is safe to pass.
//
// Locks: the registry's lock is released before an event's own lock is taken.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "dvr/platform.h"
#include "platform/process_wide.h"
#include "platform/registry.h"

namespace dvrplatform {
namespace {

class Event {
 public:
  Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

  void Set() {
    {
      std::scoped_lock lock(mutex_);
      signalled_ = true;
    }
    // An auto-reset event lets one waiter through; a manual one all of them.
    if (manualReset_) {
      changed_.notify_all();
    } else {
      changed_.notify_one();
    }
  }

  void Reset() {
    std::scoped_lock lock(mutex_);
    signalled_ = false;
  }

  DWORD Wait(DWORD timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return closed_ || signalled_; };
    if (timeoutMs == INFINITE) {
      changed_.wait(lock, ready);
    } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
      return WAIT_TIMEOUT;
    }
    if (closed_) return WAIT_FAILED;
    if (!manualReset_) signalled_ = false;
    return WAIT_OBJECT_0;
  }

  void Close() {
    {
      std::scoped_lock lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }

 private:
  const bool manualReset_;
  std::mutex mutex_;
  std::condition_variable changed_;  // set or closed
  bool signalled_;                   // guarded by mutex_
  bool closed_ = false;              // guarded by mutex_
};

using EventRegistry = Registry<std::shared_ptr<Event>>;

EventRegistry& Events() { return ProcessWide<EventRegistry>(); }

std::shared_ptr<Event> FindEvent(HANDLE handle) { return Events().Find(KeyOf(handle)); }

}  // namespace
}  // namespace dvrplatform

extern "C" {

HANDLE CreateEventA(void* securityAttributes, BOOL manualReset, BOOL initialState, const char* name) {
  // Events shared between processes by name are not provided.
  if (securityAttributes != nullptr || name != nullptr) return nullptr;
  try {
    auto event = std::make_shared<dvrplatform::Event>(manualReset != FALSE, initialState != FALSE);
    auto key = dvrplatform::NewHandleValue();
    dvrplatform::Events().Insert(key, std::move(event));
    return reinterpret_cast<HANDLE>(key);
  } catch (...) {
    return nullptr;
  }
}

BOOL SetEvent(HANDLE event) {
  auto found = dvrplatform::FindEvent(event);
  if (!found) return FALSE;
  found->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto found = dvrplatform::FindEvent(event);
  if (!found) return FALSE;
  found->Reset();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  auto found = dvrplatform::FindEvent(handle);
  return found ? found->Wait(timeoutMs) : WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle) {
  auto event = dvrplatform::Events().Take(dvrplatform::KeyOf(handle));
  if (!event) return FALSE;
  event->Close();
  return TRUE;
}

}  // extern "C"
