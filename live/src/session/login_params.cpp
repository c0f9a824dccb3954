#include "live/src/session/login_params.h"

#include <cstring>

#include "live/src/state/library_state.h"

namespace onwatch {

DvrLiveSession* SetSessionAddress(int n, const DvrLoginParams* parameters) {
  std::shared_ptr<Session> session = LibraryState::Get().sessions.Find(n);
  if (!session || parameters == nullptr || !IsTerminated(parameters->address)) return nullptr;
  std::lock_guard lock(session->dataLock());
  DvrLoginParams& login = session->record().login;
  CopyTextField(login.address, FieldText(parameters->address));
  login.httpPort = parameters->httpPort;
  return &session->record();
}

DvrLiveSession* SessionRecord(int n) {
  std::shared_ptr<Session> session = LibraryState::Get().sessions.Find(n);
  return session ? &session->record() : nullptr;
}

int CopyKeptConnectBlock(int n, void* destination) {
  std::shared_ptr<Session> session = LibraryState::Get().sessions.Find(n);
  if (!session || destination == nullptr) return 0;
  std::lock_guard lock(session->dataLock());
  const DvrConnectBlock* kept = session->keptConnect();
  if (kept == nullptr) return 0;
  std::memcpy(destination, kept, sizeof *kept);
  return 1;
}

}  // namespace onwatch
