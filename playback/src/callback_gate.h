// How engine callbacks reach the player without a lock while the host may
// close the library at any moment. A callback holds a Pass for as long as it
// runs and finds the player through it (or nothing, once the library is
// closing); closing withdraws the player and then waits until every pass that
// was handed out before is returned, so the player is never freed under a
// running callback.
//
// Entering costs two atomic increments; nothing ever blocks a callback.
#pragma once

#include <atomic>

namespace rewindor {

class Player;

class CallbackGate {
 public:
  class Pass {
   public:
    explicit Pass(CallbackGate& gate);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    // The player, or nullptr when the library is not initialised.
    Player* player() const { return player_; }

   private:
    CallbackGate& gate_;
    Player* player_;
  };

  Pass Enter() { return Pass(*this); }
  // Host thread: makes the player reachable for callbacks.
  void Open(Player* player);
  // Host thread: makes the player unreachable and returns once no callback
  // that could have reached it is still running. Must not be called from a
  // callback.
  void Withdraw();

 private:
  std::atomic<Player*> player_{nullptr};
  std::atomic<int> inside_{0};
};

}  // namespace rewindor
