// The host's settings of the picture path: flip, scaling of the host's own
// pictures, the map event flag, the motion copy, the PTZ state refresh and the
// test mode.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

int FlipImage(int session, int flip);
int ResizeImage(const void* source, int sourceWidth, int sourceHeight, void* target, int targetWidth,
                int targetHeight);
void SetMapEventShow(int session, int show);
void WaitForPictureEnd(int session);
int SwitchMotionCopy(int session, bool on, void* buffer, HANDLE event);
void RequestStatusRefresh(int session, int mode);
int SetLibraryTestMode(int mode);

}  // namespace onwatch
