// SetDeviceConfig: one device write per write code. The code picks the
// request builder and the record type; every write goes through the session's
// DeviceWriter. The table sits above the writes it dispatches to (writer/,
// ptz/, whole_config/); none of them calls back into it.
#pragma once

namespace onwatch {

class LibraryState;

// Only the low bytes of session and code count. 1 when the device accepted
// the change, else 0.
int SetDeviceConfig(LibraryState& state, int session, unsigned int code, void* record);

}  // namespace onwatch
