// DBSetPassword, DBSetServer, DBDllInitial, DBDllClose, DBGetVersion, and the library's
// one instance behind them.
#include <cstdlib>
#include <new>
#include <utility>

#include "dvr/ledgerly.h"
#include "logdb/exports/export_guard.h"
#include "logdb/library/compaction_threshold.h"

namespace ledgerly {
namespace {

void CloseAtExit() { Library::Instance().CloseForExit(); }

}  // namespace

Library& Library::Instance() {
  alignas(Library) static unsigned char storage[sizeof(Library)];
  static Library* const library = new (storage) Library();
  return *library;
}

int Library::SetPassword(const char* password) {
  ExclusivePass pass(gate_);
  password_ = password;
  return 1;
}

int Library::SetServer(const char* connectionString) {
  ExclusivePass pass(gate_);
  serverConnectionString_ = connectionString ? connectionString : "";
  return 1;
}

int Library::Initialise(const char* folder, const char* fileName) {
  ExclusivePass pass(gate_);
  if (state_) return 1;
  if (exited_ || !folder || !fileName) return 0;
  SetState(std::make_unique<LibraryState>(folder, fileName, password_, CompactionThresholdPercent(),
                                          serverConnectionString_, cursorLock_));
  if (!state_->ready()) return 0;
  // Registered after the database opened, and so after the crypto library
  // registered its own clean-up: handlers run in reverse order, so this one
  // closes the database while encryption still works. (Once per load of the
  // library: an unload runs it too.)
  if (!exitHandled_) exitHandled_ = std::atexit(CloseAtExit) == 0;
  return 1;
}

void Library::Close() { CloseState(false); }

void Library::CloseForExit() { CloseState(true); }

void Library::CloseState(bool forExit) {
  {
    // Long runs of other threads end at their next batch instead of holding
    // the close up.
    SharedPass pass(gate_);
    if (state_) state_->RequestStop();
  }
  ExclusivePass pass(gate_);
  SetState(nullptr);
  if (forExit) exited_ = true;
}

void Library::SetState(std::unique_ptr<LibraryState> state) {
  std::unique_ptr<LibraryState> previous;
  {
    dvr::LockGuard lock(cursorLock_);
    previous = std::exchange(state_, std::move(state));
  }
  // Ended outside the cursor lock, which ending the state takes itself.
  previous.reset();
}

}  // namespace ledgerly

using ledgerly::Library;
using ledgerly::LibraryState;

extern "C" DVR_EXPORT int DBSetPassword(const char* password) {
  if (!password || !*password) return 0;
  return dvr::AtBoundary(0, [&] { return Library::Instance().SetPassword(password); });
}

extern "C" DVR_EXPORT int DBSetServer(const char* connectionString) {
  return dvr::AtBoundary(0, [&] { return Library::Instance().SetServer(connectionString); });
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
