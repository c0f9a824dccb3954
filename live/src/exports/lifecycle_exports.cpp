// Exports of the library's life cycle, window and engine events.
#include "dvr/onwatch.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/ddns_setting.h"
#include "live/src/state/engine_events.h"
#include "live/src/state/library_state.h"
#include "live/src/state/lifecycle.h"

namespace {

void ReleaseLeftover(onwatch::Session& session) { onwatch::ReleaseUnheldSession(session); }

const onwatch::LifecycleHooks& Hooks() {
  static const onwatch::LifecycleHooks hooks{
      DvrLiveCallbacks{&QIV_GetBits, &QIV_GetRawAudio, &QIV_GetRawImage, &QIV_GetCallError},
      onwatch::ReconnectHooks{&onwatch::Relogin, &onwatch::StartRunAfterRelogin},
      &onwatch::LogoutSession,
      &ReleaseLeftover,
  };
  return hooks;
}

}  // namespace

extern "C" {

DVR_EXPORT int LiveDllInitial(HMODULE database, HMODULE recorder, DvrLiveEngine* engine) {
  try {
    return onwatch::Initialise(database, recorder, engine, Hooks());
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT void LiveDllClose(void) {
  try {
    onwatch::Close(Hooks());
  } catch (...) {
  }
}

DVR_EXPORT unsigned char SetMsgChannel(unsigned char channel) {
  onwatch::LibraryState::Get().messageChannel.store(channel);
  return channel;
}

DVR_EXPORT void LiveRegMapCallback(void* /*callback*/) {}

DVR_EXPORT void LiveSetCloseAll(int finish) {
  try {
    onwatch::SetCloseAll(finish);
  } catch (...) {
  }
}

DVR_EXPORT void LiveSetDdnsServer(const char* baseUrl) {
  try {
    onwatch::SetDdnsServerBase(baseUrl);
  } catch (...) {
  }
}

}  // extern "C"

DVR_EXPORT void LiveRegisterMsgHwnd(HWND window) { onwatch::LibraryState::Get().window.store(window); }

DVR_EXPORT void LiveRegCallback(void* callback) { LiveRegMapCallback(callback); }

DVR_EXPORT int QIV_GetCallError(long session, long code, long text, long /*ignored*/) {
  try {
    onwatch::HandleEngineEvent(session, code, text);
  } catch (...) {
  }
  return 0;
}
