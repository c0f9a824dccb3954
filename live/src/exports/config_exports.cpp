// Exports of device reads.
#include "dvr/onwatch.h"
#include "live/src/config/get_device_config.h"

extern "C" DVR_EXPORT int GetDeviceConfig(int session, unsigned int code, void* parameters, void* record) {
  try {
    return onwatch::GetDeviceConfig(session, code, parameters, record);
  } catch (...) {
    return 0;
  }
}
