// SetDeviceConfig: one device write per write code. The code picks the
// request builder and the record type; every write goes through the session's
// DeviceWriter.
#pragma once

namespace onwatch {

// Only the low bytes of session and code count. 1 when the device accepted
// the change, else 0.
int SetDeviceConfig(int session, unsigned int code, void* record);

}  // namespace onwatch
