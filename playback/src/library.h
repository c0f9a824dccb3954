// The library's one instance: the player of the current initialisation, the
// process-wide state that outlives it, and the gate through which engine
// callbacks reach the player. Initialisation and closing happen here; the
// export shim (exports.cpp) fetches the player once and passes it down.
//
// Lock order: the library has one lock, the download board's status lock
// (download_board.h), a leaf: nothing is called while it is held. The host's
// thread owns the slots; engine callbacks reach the player through the
// callback gate (atomics, never a lock), and no host callback runs under a
// lock.
#pragma once

#include <memory>

#include "playback/src/callback_gate.h"
#include "playback/src/player.h"

namespace rewindor {

class Library {
 public:
  static Library& Instance();
  // When the library goes away without being closed (the process ends, or a
  // host unloads it), callbacks still arriving find no player; the engine is
  // not called then.
  ~Library() { gate_.Withdraw(); }

  // 1 on success (also when already initialised), 0 when the engine refused
  // the callback registration.
  int Initialise(HMODULE databaseModule, DvrPlaybackEngine* engine);
  void Close();

  // Host thread: the player, or nullptr when not initialised.
  Player* player() { return player_.get(); }
  ProcessState& process() { return process_; }
  CallbackGate& gate() { return gate_; }

 private:
  // The gate outlives the player: members go in reverse order.
  CallbackGate gate_;
  ProcessState process_;
  std::unique_ptr<Player> player_;
};

}  // namespace rewindor
