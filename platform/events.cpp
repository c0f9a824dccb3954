// Events: wait objects that one side (the host) creates and waits on and the
// other (a library) signals, such as the event a live library sets after each
// picture it copies for the host's motion detection. Handles live in a
// registry, so any value is safe to pass.
//
// Locks: the registry's lock is released before an event's own lock is taken.
#include <chrono>
#include <memory>

#include "common/export_boundary.h"
#include "common/mutex.h"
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
      dvr::MutexLock lock(mutex_);
      signalled_ = true;
    }
    // An auto-reset event lets one waiter through; a manual one all of them.
    if (manualReset_) {
      changed_.SignalAll();
    } else {
      changed_.Signal();
    }
  }

  void Reset() {
    dvr::MutexLock lock(mutex_);
    signalled_ = false;
  }

  DWORD Wait(DWORD timeoutMs) {
    dvr::MutexLock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!closed_ && !signalled_) {
      if (timeoutMs == INFINITE) {
        changed_.Wait(mutex_);
      } else if (!changed_.WaitUntil(mutex_, deadline) && !closed_ && !signalled_) {
        return WAIT_TIMEOUT;
      }
    }
    if (closed_) return WAIT_FAILED;
    if (!manualReset_) signalled_ = false;
    return WAIT_OBJECT_0;
  }

  void Close() {
    {
      dvr::MutexLock lock(mutex_);
      closed_ = true;
    }
    changed_.SignalAll();
  }

 private:
  const bool manualReset_;
  dvr::Mutex mutex_;
  dvr::CondVar changed_;  // set or closed
  bool signalled_ GUARDED_BY(mutex_);
  bool closed_ GUARDED_BY(mutex_) = false;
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
  return dvr::AtBoundary<HANDLE>(nullptr, [&] {
    auto event = std::make_shared<dvrplatform::Event>(manualReset != FALSE, initialState != FALSE);
    auto key = dvrplatform::NewHandleValue();
    dvrplatform::Events().Insert(key, std::move(event));
    return reinterpret_cast<HANDLE>(key);
  });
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
