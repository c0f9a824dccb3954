// The exports that read or change a session's stored login data.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

DvrLiveSession* SetSessionAddress(int n, const DvrLoginParams* parameters);
DvrLiveSession* SessionRecord(int n);
int CopyKeptConnectBlock(int n, void* destination);

}  // namespace onwatch
