// Exports of sessions: login, pictures start, logout and the stored login data.
#include "dvr/onwatch.h"
#include "live/src/session/extra_option.h"
#include "live/src/session/login_params.h"
#include "live/src/session/session_ops.h"
#include "live/src/state/library_state.h"

extern "C" {

DVR_EXPORT int Login(unsigned char session, HWND window, DvrLoginParams* parameters, int* audioNow,
                     unsigned short volume) {
  try {
    if (parameters != nullptr) return onwatch::LoginNewSession(window, *parameters, audioNow, volume);
    std::shared_ptr<onwatch::Session> existing = onwatch::LibraryState::Get().sessions.Find(session);
    if (!existing) return 0;
    onwatch::SessionLockGuard guard(*existing);
    if (!guard || existing->loggingOut()) return 0;
    return onwatch::Relogin(*existing);
  } catch (...) {
    return -1;
  }
}

DVR_EXPORT void StartRun(unsigned char session, const DvrCallbackPair* display, const DvrCallbackPair* second) {
  try {
    std::shared_ptr<onwatch::Session> existing = onwatch::LibraryState::Get().sessions.Find(session);
    if (!existing) return;
    onwatch::SessionLockGuard guard(*existing);
    if (guard) onwatch::StartRunLocked(*existing, display, second);
  } catch (...) {
  }
}

DVR_EXPORT int Logout(unsigned char session) {
  try {
    return onwatch::LogoutSession(session);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT DvrLiveSession* SetLoginParams(unsigned char session, const DvrLoginParams* parameters) {
  try {
    return onwatch::SetSessionAddress(session, parameters);
  } catch (...) {
    return nullptr;
  }
}

DVR_EXPORT DvrLiveSession* GetLoginParams(unsigned char session) {
  try {
    return onwatch::SessionRecord(session);
  } catch (...) {
    return nullptr;
  }
}

DVR_EXPORT int GetLoginGetParams(unsigned char session, void* destination) {
  try {
    return onwatch::CopyKeptConnectBlock(session, destination);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int SetServerExtraParam(unsigned char session, unsigned char kind, int* value) {
  try {
    return onwatch::SetExtraOption(session, kind, value);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
