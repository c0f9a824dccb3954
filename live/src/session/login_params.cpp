// SetLoginParams, GetLoginParams and GetLoginGetParams.
#include "live/src/session/login_params.h"

#include <cstring>

#include "live/src/state/library_state.h"

namespace onwatch {

// Three operations that look a session up by number. Find returns a shared pointer that keeps the
// session alive during the call, and an unknown number ends in nullptr or 0. The address and port
// are written, and the kept connect block is copied out, under the session's data lock.
DvrLiveSession* SetSessionAddress(LibraryState& state, int n, const DvrLoginParams* parameters) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || parameters == nullptr || !IsTerminated(parameters->address)) return nullptr;
  dvr::MutexLock lock(session->dataLock());
  DvrLoginParams& login = session->record().login;
  CopyTextField(login.address, FieldText(parameters->address));
  login.httpPort = parameters->httpPort;
  return &session->record();
}

DvrLiveSession* SessionRecord(LibraryState& state, int n) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  return session ? &session->record() : nullptr;
}

int CopyKeptConnectBlock(LibraryState& state, int n, void* destination) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || destination == nullptr) return 0;
  dvr::MutexLock lock(session->dataLock());
  const DvrConnectBlock* kept = session->keptConnect();
  if (kept == nullptr) return 0;
  // No length is passed, so destination must have room for a whole DvrConnectBlock.
  std::memcpy(destination, kept, sizeof *kept);
  return 1;
}

}  // namespace onwatch
