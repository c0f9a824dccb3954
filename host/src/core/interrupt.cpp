// The interrupt flag and its signal handler.
#include "host/src/core/interrupt.h"

#include <signal.h>

#include <atomic>

namespace dvrview {

namespace {

// Keeps one flag, set by the handler on SIGINT or SIGTERM and read through Interrupted.
std::atomic<bool> interrupted{false};

void Note(int signal) {
  interrupted.store(true);
  ::signal(signal, SIG_DFL);
}

}  // namespace

void WatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = &Note;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return interrupted.load(); }

}  // namespace dvrview
