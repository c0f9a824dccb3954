// DBSetPassword, DBDllInitial, DBDllClose, DBGetVersion, and the library's
// one instance behind them.
#include "dvr/ledgerly.h"
#include "logdb/exports/export_guard.h"

namespace ledgerly {

Library& Library::Instance() {
  // Destroyed when the library is unloaded or the process ends: a host that
  // never called DBDllClose still gets its counters written and its file
  // closed.
  static Library library;
  return library;
}

int Library::SetPassword(const char* password) {
  dvr::LockGuard lock(exportLock_);
  password_ = password;
  return 1;
}

int Library::Initialise(const char* folder, const char* fileName) {
  dvr::LockGuard lock(exportLock_);
  if (state_) return 1;
  if (!folder || !fileName) return 0;
  state_ = std::make_unique<LibraryState>(folder, fileName, password_);
  return state_->ready() ? 1 : 0;
}

void Library::Close() {
  dvr::LockGuard lock(exportLock_);
  state_.reset();
}

}  // namespace ledgerly

using ledgerly::Library;
using ledgerly::LibraryState;

extern "C" DVR_EXPORT int DBSetPassword(const char* password) {
  if (!password || !*password) return 0;
  return dvr::AtBoundary(0, [&] { return Library::Instance().SetPassword(password); });
}

extern "C" DVR_EXPORT int DBDllInitial(const char* folder, const char* fileName) {
  return dvr::AtBoundary(0, [&] { return Library::Instance().Initialise(folder, fileName); });
}

extern "C" DVR_EXPORT void DBDllClose(void) {
  dvr::AtBoundary([] { Library::Instance().Close(); });
}

extern "C" DVR_EXPORT int DBGetVersion(void) {
  return ledgerly::WithLibrary(0, [](LibraryState& state) { return state.version(); });
}
