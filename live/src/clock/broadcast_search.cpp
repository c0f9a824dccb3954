#include "live/src/clock/broadcast_search.h"

#include "live/src/state/library_state.h"

namespace onwatch {

int SearchBroadcast(void* first, void* second) {
  return LibraryState::Get().CurrentEngine().BroadcastSearch(first, second) == 1 ? 1 : 0;
}

}  // namespace onwatch
