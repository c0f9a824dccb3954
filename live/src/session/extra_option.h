// SetServerExtraParam: the extra option of device types 23 and 35, switched
// per session, and the engine's selection mask of the sessions that carry it.
#pragma once

namespace onwatch {

class LibraryState;

int SetExtraOption(LibraryState& state, int session, int kind, int* value);

}  // namespace onwatch
