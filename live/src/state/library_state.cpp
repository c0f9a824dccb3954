// The library state's one instance, its end at unload, and the record stamps.
#include "live/src/state/library_state.h"

#include "live/src/state/clock.h"

namespace onwatch {

LibraryState& LibraryState::Get() {
  static LibraryState state;
  return state;
}

LibraryState::~LibraryState() {
  // A host that unloads the library without LiveDllClose: end the worker
  // rather than leave a thread running in unloaded code.
  signals.Stop();
  if (worker.joinable()) worker.join();
}

uint64_t StampNow() { return static_cast<uint64_t>(CurrentClock().Now().count()); }

int64_t StampAgeSeconds(uint64_t stamp) {
  int64_t now = CurrentClock().Now().count();
  int64_t then = static_cast<int64_t>(stamp);
  int64_t age = now >= then ? now - then : then - now;
  return age / 1'000'000'000;
}

}  // namespace onwatch
