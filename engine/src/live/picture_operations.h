// The engine's picture operations that need no session: image scale (slot 17)
// and frame convert (slot 26), on the caller's thread.
#pragma once

namespace dvrengine {

// Scales a packed picture of one DVR_PIXEL_... format into another. 1 = done.
int ScaleImage(int sourceFormat, int targetFormat, const void* source, int sourceWidth, int sourceHeight,
               void* target, int targetWidth, int targetHeight);
// Converts an I420 picture (DVR_PIXEL_I420) into width x height x 4 bytes of
// DVR_PIXEL_BGRA32. Nonzero = done.
int ConvertFrame(const void* source, void* target, int width, int height);

}  // namespace dvrengine
