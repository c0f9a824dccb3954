// The one lock around every export, and the library state it guards. An
// export is a thin shim: it checks its pointers, runs its operation on the
// state under the lock, and turns the outcome into its documented result; no
// exception crosses the boundary.
//
// Lock order: the export lock, then the open lock of the library state (taken
// by DBOpenTable only). The export lock is fair: callers are served in the
// order they arrive.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "exports/fair_lock.h"
#include "library/default_password.h"
#include "library/library_state.h"

namespace ledgerly {

struct LibraryGlobals {
  LibraryGlobals() : password(DefaultPassword()) {}

  FairLock exportLock;
  // Guarded by exportLock.
  std::unique_ptr<LibraryState> state;
  std::string password;
};

LibraryGlobals& Globals();

// Runs operation(state) under the export lock and returns its result; returns
// failure when the library is not initialised or anything throws.
template <typename Result, typename Operation>
Result WithLibrary(Result failure, Operation&& operation) noexcept {
  try {
    LibraryGlobals& globals = Globals();
    std::lock_guard lock(globals.exportLock);
    if (!globals.state) return failure;
    return operation(*globals.state);
  } catch (...) {
    return failure;
  }
}

template <typename Operation>
void WithLibrary(Operation&& operation) noexcept {
  WithLibrary(0, [&](LibraryState& state) {
    operation(state);
    return 0;
  });
}

}  // namespace ledgerly
