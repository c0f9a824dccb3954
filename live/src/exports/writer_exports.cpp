// Exports of device writes and of PTZ and DVR commands.
#include "dvr/onwatch.h"
#include "live/src/ptz/ptz_commands.h"
#include "live/src/writer/set_device_config.h"

extern "C" {

DVR_EXPORT int SetDeviceConfig(int session, unsigned int code, void* record) {
  try {
    return onwatch::SetDeviceConfig(session, code, record);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int SendPtzCommand(unsigned char session, int channel, unsigned char command, unsigned char speed,
                              const DvrPtzPoint* point) {
  try {
    return onwatch::SendPtzCommand(session, channel, command, speed, point);
  } catch (...) {
    return 0;
  }
}

DVR_EXPORT int SendDvrCommand(unsigned char session, int command, int* value) {
  try {
    return onwatch::SendDvrCommand(session, command, value);
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
