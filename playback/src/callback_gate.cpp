// The callback gate. Sequentially consistent order is what makes it work: a
// callback counts itself in before it reads the player, and the host withdraws
// the player before it reads the count, so either the callback sees no player
// or the host sees the callback and waits for it.
#include "playback/src/callback_gate.h"

namespace rewindor {

CallbackGate::Pass::Pass(CallbackGate& gate) : gate_(gate) {
  gate_.inside_.fetch_add(1);
  player_ = gate_.player_.load();
}

CallbackGate::Pass::~Pass() {
  if (gate_.inside_.fetch_sub(1) == 1) gate_.inside_.notify_all();
}

void CallbackGate::Open(Player* player) { player_.store(player); }

void CallbackGate::Withdraw() {
  player_.store(nullptr);
  for (int inside = inside_.load(); inside != 0; inside = inside_.load()) inside_.wait(inside);
}

}  // namespace rewindor
