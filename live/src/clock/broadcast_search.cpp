// The engine's broadcast search for devices.
#include "live/src/clock/broadcast_search.h"

#include "live/src/state/library_state.h"

namespace onwatch {

int SearchBroadcast(const LibraryState& state, void* first, void* second) {
  return state.CurrentEngine().BroadcastSearch(first, second) == 1 ? 1 : 0;
}

}  // namespace onwatch
