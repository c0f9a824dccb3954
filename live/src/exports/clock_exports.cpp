// Exports of the device clock and the broadcast search.
#include "dvr/onwatch.h"
#include "live/src/clock/broadcast_search.h"
#include "live/src/clock/server_time.h"
#include "live/src/exports/with_library.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

extern "C" {

DVR_EXPORT void LiveHandleServerTime(int index) {
  WithLibrary([&](LibraryState& state) { onwatch::HandleServerTime(state, index); });
}

DVR_EXPORT int LiveSearchBroadcast(void* first, void* second) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SearchBroadcast(state, first, second); });
}

}  // extern "C"
