// The gate around every export, and the library state behind it. An export
// is a thin shim: it checks its pointers, runs its operation on the state
// (WithLibrary, over the common boundary helper), and turns the outcome into
// the result its public header gives; no exception crosses the boundary. The
// operations take the locks of the state they need (library/library_state.h),
// so that a thread logging and a thread reading a table do not wait for each
// other.
//
// The cursor's exports, called once per row and column, skip the gate: the
// cursor lock, which the library keeps beside the gate, guards the state for
// them, since the state is made and ended with it held as well.
//
// Lock order: the lifecycle gate, then the cursor lock, then the other locks
// of the library state.
#pragma once

#include <memory>
#include <string>

#include "common/export_boundary.h"
#include "logdb/exports/lifecycle_gate.h"
#include "logdb/library/default_password.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// What lives from the library's load to its unload.
class Library {
 public:
  // Never destroyed: threads of a host that exits without DBDllClose may
  // still call in while the process ends.
  static Library& Instance();

  // Runs operation(state) inside the gate and returns its result; failure
  // when the library is not initialised.
  template <typename Result, typename Operation>
  Result WithState(Result failure, Operation&& operation) {
    SharedPass pass(gate_);
    if (!state_) return failure;
    return operation(*state_);
  }
  // Runs operation(cursor) under the cursor lock, without the gate; failure
  // when the library is not initialised or has no database.
  template <typename Result, typename Operation>
  Result WithCursor(Result failure, Operation&& operation) {
    dvr::LockGuard lock(cursorLock_);
    LibraryState* state = StateUnderCursorLock();
    if (!state) return failure;
    state->cursorLock().AssertHeld();  // the same lock as cursorLock_
    TableCursor* cursor = state->cursor();
    return cursor ? operation(*cursor) : failure;
  }

  // DBSetPassword: 1 when set (password not empty).
  int SetPassword(const char* password);
  // DBSetServer: the next initialisation opens the log on this server (libpq's
  // connection string); empty: on the file again. 1.
  int SetServer(const char* connectionString);
  // DBDllInitial: 1 when the database is open (also when it was already).
  int Initialise(const char* folder, const char* fileName);
  // DBDllClose.
  void Close();
  // At the exit of the process, before the crypto library it needs is shut
  // down: closes the database as DBDllClose does (every acknowledged record
  // is on the disk already; the counters are written back), and turns away
  // every later call, which then does nothing.
  void CloseForExit();

 private:
  Library() = default;
  void CloseState(bool forExit);
  // The state's pointer changes only with the gate shut and the cursor lock
  // held, so either of them keeps it (the analysis knows only the gate).
  LibraryState* StateUnderCursorLock() REQUIRES(cursorLock_) NO_THREAD_SAFETY_ANALYSIS { return state_.get(); }
  void SetState(std::unique_ptr<LibraryState> state) REQUIRES(gate_) EXCLUDES(cursorLock_);

  LifecycleGate gate_;
  FairLock cursorLock_ ACQUIRED_AFTER(gate_);
  std::unique_ptr<LibraryState> state_ GUARDED_BY(gate_);
  std::string password_ GUARDED_BY(gate_){DefaultPassword()};
  std::string serverConnectionString_ GUARDED_BY(gate_);
  bool exited_ GUARDED_BY(gate_) = false;
  bool exitHandled_ GUARDED_BY(gate_) = false;
};

// The shim's way in: operation(state) inside the gate; failure when the
// library is not initialised or anything throws.
template <typename Result, typename Operation>
Result WithLibrary(Result failure, Operation&& operation) noexcept {
  return dvr::AtBoundary(failure, [&] { return Library::Instance().WithState(failure, operation); });
}

// The cursor exports' way in: operation(cursor) under the cursor lock.
template <typename Result, typename Operation>
Result WithLibraryCursor(Result failure, Operation&& operation) noexcept {
  return dvr::AtBoundary(failure, [&] { return Library::Instance().WithCursor(failure, operation); });
}

template <typename Operation>
void WithLibrary(Operation&& operation) noexcept {
  WithLibrary(0, [&](LibraryState& state) {
    operation(state);
    return 0;
  });
}

}  // namespace ledgerly
