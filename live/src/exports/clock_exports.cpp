// Exports of the device clock and the broadcast search.
#include "dvr/onwatch.h"
#include "live/src/clock/broadcast_search.h"
#include "live/src/clock/server_time.h"

extern "C" {

DVR_EXPORT void LiveHandleServerTime(int index) {
  try {
    onwatch::HandleServerTime(index);
  } catch (...) {
  }
}

DVR_EXPORT int LiveSearchBroadcast(void* first, void* second) {
  try {
    return onwatch::SearchBroadcast(first, second);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
