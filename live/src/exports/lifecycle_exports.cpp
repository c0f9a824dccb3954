// Exports of the library's life cycle, window and engine events.
#include "dvr/onwatch.h"
#include "live/src/exports/with_library.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/engine_events.h"
#include "live/src/state/lifecycle.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

namespace {

// Starts and closes the library, forwards engine events and stores library-wide settings in the
// shared state. Initialise and Close receive the same hook table, which ties the engine callbacks,
// the two reconnect steps and the session logout and release functions to the state code.
const onwatch::LifecycleHooks& Hooks() {
  // Built on the first call and kept until the process ends, so a reference to it stays valid
  // between Initialise and Close.
  static const onwatch::LifecycleHooks hooks{
      DvrLiveCallbacks{&QIV_GetBits, &QIV_GetRawAudio, &QIV_GetRawImage, &QIV_GetCallError},
      onwatch::ReconnectHooks{&onwatch::Relogin, &onwatch::StartRunAfterRelogin},
      &onwatch::LogoutSession,
      &onwatch::ReleaseUnheldSession,
  };
  return hooks;
}

}  // namespace

extern "C" {

DVR_EXPORT int LiveDllInitial(HMODULE database, HMODULE recorder, DvrLiveEngine* engine) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::Initialise(state, database, recorder, engine, Hooks());
  });
}

DVR_EXPORT void LiveDllClose(void) {
  WithLibrary([](LibraryState& state) { onwatch::Close(state, Hooks()); });
}

// Returns the argument rather than the stored value, so the result is the same when the store was
// never reached.
DVR_EXPORT unsigned char SetMsgChannel(unsigned char channel) {
  WithLibrary([&](LibraryState& state) { state.messageChannel.store(channel); });
  return channel;
}

// Accepts the callback and keeps nothing. LiveRegCallback forwards here, so it registers nothing
// either.
DVR_EXPORT void LiveRegMapCallback(void* /*callback*/) {}

DVR_EXPORT void LiveSetCloseAll(int finish) {
  WithLibrary([&](LibraryState& state) { onwatch::SetCloseAll(state, finish); });
}

DVR_EXPORT void LiveSetDdnsServer(const char* baseUrl) {
  WithLibrary([&](LibraryState& state) { state.ddns.Set(baseUrl); });
}

}  // extern "C"

DVR_EXPORT void LiveRegisterMsgHwnd(HWND window) {
  WithLibrary([&](LibraryState& state) { state.window.store(window); });
}

DVR_EXPORT void LiveRegCallback(void* callback) { LiveRegMapCallback(callback); }

// Reaches the engine as the last entry of the callback table in Hooks(). It answers 0 whether or
// not the event was handled.
DVR_EXPORT int QIV_GetCallError(long session, long code, long text, long /*ignored*/) {
  WithLibrary([&](LibraryState& state) { onwatch::HandleEngineEvent(state, session, code, text); });
  return 0;
}
