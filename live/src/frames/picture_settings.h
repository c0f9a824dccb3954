// The host's settings of the picture path: flip, scaling of the host's own
// pictures, the map event flag, the motion copy, the PTZ state refresh and the
// test mode.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

class LibraryState;

int FlipImage(LibraryState& state, int session, int flip);
int ResizeImage(const LibraryState& state, const void* source, int sourceWidth, int sourceHeight, void* target,
                int targetWidth, int targetHeight);
void SetMapEventShow(LibraryState& state, int session, int show);
void WaitForPictureEnd(LibraryState& state, int session);
int SwitchMotionCopy(LibraryState& state, int session, bool on, void* buffer, HANDLE event);
void RequestStatusRefresh(LibraryState& state, int session, int mode);
int SetLibraryTestMode(LibraryState& state, int mode);

}  // namespace onwatch
