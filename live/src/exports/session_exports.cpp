// Exports of sessions: login, pictures start, logout and the stored login data.
#include "dvr/onwatch.h"
#include "live/src/exports/with_library.h"
#include "live/src/session/extra_option.h"
#include "live/src/session/login_params.h"
#include "live/src/session/session_ops.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

extern "C" {

// Passes login, picture start, logout and access to the stored login data on to the session
// functions. Login has two paths: with parameters it opens a new session and ignores the session
// argument, while with null it logs the given session in again and ignores window, audioNow and
// volume. A throw gives -1 from Login, a null pointer from the calls that return a session record,
// and 0 from the other calls with a result.
DVR_EXPORT int Login(unsigned char session, HWND window, DvrLoginParams* parameters, int* audioNow,
                     unsigned short volume) {
  return WithLibrary(-1, [&](LibraryState& state) {
    return parameters != nullptr ? onwatch::LoginNewSession(state, window, *parameters, audioNow, volume)
                                 : onwatch::LoginAgain(state, session);
  });
}

DVR_EXPORT void StartRun(unsigned char session, const DvrCallbackPair* display, const DvrCallbackPair* second) {
  WithLibrary([&](LibraryState& state) { onwatch::StartRun(state, session, display, second); });
}

DVR_EXPORT int Logout(unsigned char session) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::LogoutSession(state, session); });
}

DVR_EXPORT DvrLiveSession* SetLoginParams(unsigned char session, const DvrLoginParams* parameters) {
  // The result type is spelled out because a bare nullptr would be deduced as std::nullptr_t, to
  // which a session pointer does not convert.
  return WithLibrary<DvrLiveSession*>(nullptr, [&](LibraryState& state) {
    return onwatch::SetSessionAddress(state, session, parameters);
  });
}

DVR_EXPORT DvrLiveSession* GetLoginParams(unsigned char session) {
  return WithLibrary<DvrLiveSession*>(nullptr,
                                      [&](LibraryState& state) { return onwatch::SessionRecord(state, session); });
}

DVR_EXPORT int GetLoginGetParams(unsigned char session, void* destination) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::CopyKeptConnectBlock(state, session, destination);
  });
}

DVR_EXPORT int SetServerExtraParam(unsigned char session, unsigned char kind, int* value) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SetExtraOption(state, session, kind, value); });
}

}  // extern "C"
