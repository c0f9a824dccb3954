// Posting the library's window messages to the host.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

class LibraryState;

// Posts to the registered window. False (nothing posted) when no window is
// registered or it no longer exists.
bool Notify(const LibraryState& state, UINT message, WPARAM wParam, LPARAM lParam);

// The session messages (ONWATCH_MSG_SESSION(n)).
bool NotifySession(const LibraryState& state, int session, int what, LPARAM lParam);

}  // namespace onwatch
