// The exports that read or change a session's stored login data.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

class LibraryState;

DvrLiveSession* SetSessionAddress(LibraryState& state, int n, const DvrLoginParams* parameters);
DvrLiveSession* SessionRecord(LibraryState& state, int n);
int CopyKeptConnectBlock(LibraryState& state, int n, void* destination);

}  // namespace onwatch
