// LiveHandleServerTime: sets a device's clock to the present time in the
// device's own time zone, the offset from UTC that its time-server settings
// give.
#pragma once

namespace onwatch {

class LibraryState;

// The low byte of index is the session number. Nothing happens when there is
// no session or its time-server settings cannot be read; the outcome of the
// clock write is not reported.
void HandleServerTime(LibraryState& state, int index);

}  // namespace onwatch
