// Exports of device reads.
#include "dvr/onwatch.h"
#include "live/src/config/get_device_config.h"
#include "live/src/exports/with_library.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

// Runs one device configuration read on the shared library state and returns its result, or 0 when
// the call throws.
extern "C" DVR_EXPORT int GetDeviceConfig(int session, unsigned int code, void* parameters, void* record) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::GetDeviceConfig(state, session, code, parameters, record);
  });
}
