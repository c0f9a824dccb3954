// GetDeviceConfig: one device read per query code. The code names the request
// path, the answer capacity, where the base URL and credentials come from and
// the record the answer fills.
#pragma once

namespace onwatch {

class LibraryState;

// Only the low bytes of session and code count. 1 when the answer was
// received and parsed, else 0; the capability query returns the engine's
// answer to the request.
int GetDeviceConfig(LibraryState& state, int session, unsigned int code, void* parameters, void* record);

}  // namespace onwatch
