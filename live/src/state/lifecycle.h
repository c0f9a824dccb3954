// Starting and ending the library: LiveDllInitial, LiveDllClose and
// LiveSetCloseAll.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/state/reconnect_worker.h"

namespace onwatch {

// The operations of the layers above that the lifecycle needs.
struct LifecycleHooks {
  DvrLiveCallbacks callbacks;     // handed to the engine
  ReconnectHooks reconnect;       // for the worker
  int (*logout)(int session);     // Logout
  void (*release)(Session& session);  // frees a session that is neither logged in nor lost
};

int Initialise(HMODULE database, HMODULE recorder, DvrLiveEngine* engine, const LifecycleHooks& hooks);
void Close(const LifecycleHooks& hooks);
void SetCloseAll(int finish);

inline constexpr auto kParkTimeout = std::chrono::milliseconds(5000);

}  // namespace onwatch
