// Starting and ending the library: LiveDllInitial, LiveDllClose and
// LiveSetCloseAll.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/state/reconnect_worker.h"

namespace onwatch {

class LibraryState;

// The operations of the layers above that the lifecycle needs.
struct LifecycleHooks {
  DvrLiveCallbacks callbacks;                          // handed to the engine
  ReconnectHooks reconnect;                            // for the worker
  int (*logout)(LibraryState& state, int session);     // Logout
  void (*release)(LibraryState& state, Session& session);  // frees a session neither logged in nor lost
};

int Initialise(LibraryState& state, HMODULE database, HMODULE recorder, DvrLiveEngine* engine,
               const LifecycleHooks& hooks);
void Close(LibraryState& state, const LifecycleHooks& hooks);
void SetCloseAll(LibraryState& state, int finish);

inline constexpr auto kParkTimeout = std::chrono::milliseconds(5000);

}  // namespace onwatch
