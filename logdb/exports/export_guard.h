// The one lock around every export, and the library state it guards. An
// export is a thin shim: it checks its pointers, runs its operation on the
// state under the lock (WithLibrary, over the common boundary helper), and
// turns the outcome into the result its public header gives; no exception crosses the
// boundary.
//
// Lock order: the export lock, then the open lock of the library state
// (library/library_state.h). The export lock is fair: callers are served in
// the order they arrive.
#pragma once

#include <memory>
#include <string>

#include "common/export_boundary.h"
#include "logdb/exports/fair_lock.h"
#include "logdb/library/default_password.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// What lives from the library's load to its unload.
class Library {
 public:
  static Library& Instance();

  // Runs operation(state) under the export lock and returns its result;
  // failure when the library is not initialised.
  template <typename Result, typename Operation>
  Result WithState(Result failure, Operation&& operation) EXCLUDES(exportLock_) {
    dvr::LockGuard lock(exportLock_);
    if (!state_) return failure;
    return operation(*state_);
  }

  // DBSetPassword: 1 when set (password not empty).
  int SetPassword(const char* password) EXCLUDES(exportLock_);
  // DBDllInitial: 1 when the database is open (also when it was already).
  int Initialise(const char* folder, const char* fileName) EXCLUDES(exportLock_);
  // DBDllClose.
  void Close() EXCLUDES(exportLock_);

 private:
  Library() = default;

  FairLock exportLock_;
  std::unique_ptr<LibraryState> state_ GUARDED_BY(exportLock_);
  std::string password_ GUARDED_BY(exportLock_){DefaultPassword()};
};

// The shim's way in: operation(state) under the export lock; failure when
// the library is not initialised or anything throws.
template <typename Result, typename Operation>
Result WithLibrary(Result failure, Operation&& operation) noexcept {
  return dvr::AtBoundary(failure, [&] { return Library::Instance().WithState(failure, operation); });
}

template <typename Operation>
void WithLibrary(Operation&& operation) noexcept {
  WithLibrary(0, [&](LibraryState& state) {
    operation(state);
    return 0;
  });
}

}  // namespace ledgerly
