// Exports of device writes and of PTZ and DVR commands.
#include "dvr/onwatch.h"
#include "live/src/exports/with_library.h"
#include "live/src/ptz/ptz_commands.h"
#include "live/src/write_dispatch/set_device_config.h"

using onwatch::LibraryState;
using onwatch::WithLibrary;

extern "C" {

// Passes device writes, PTZ commands and DVR commands to their library functions together with the
// shared state. Each export returns that function's result, or 0 when the call throws, so 0 alone
// does not show which happened.
DVR_EXPORT int SetDeviceConfig(int session, unsigned int code, void* record) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SetDeviceConfig(state, session, code, record); });
}

// point goes through exactly as received, null included; nothing is checked at this level.
DVR_EXPORT int SendPtzCommand(unsigned char session, int channel, unsigned char command, unsigned char speed,
                              const DvrPtzPoint* point) {
  return WithLibrary(0, [&](LibraryState& state) {
    return onwatch::SendPtzCommand(state, session, channel, command, speed, point);
  });
}

DVR_EXPORT int SendDvrCommand(unsigned char session, int command, int* value) {
  return WithLibrary(0, [&](LibraryState& state) { return onwatch::SendDvrCommand(state, session, command, value); });
}

}  // extern "C"
