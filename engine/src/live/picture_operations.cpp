// Image scale and frame convert with a converter kept per calling thread.
#include "engine/src/live/picture_operations.h"

#include "dvr/engine.h"
#include "engine/src/media/picture_converter.h"
#include "engine/src/media/pixel_formats.h"

namespace dvrengine {

namespace {

// Each thread that asks keeps its own swscale context: the motion copy asks
// for the same scale picture after picture.
PictureConverter& ThreadConverter() {
  thread_local PictureConverter converter;
  return converter;
}

}  // namespace

int ScaleImage(int sourceFormat, int targetFormat, const void* source, int sourceWidth, int sourceHeight,
               void* target, int targetWidth, int targetHeight) {
  std::optional<AVPixelFormat> from = PixelFormatOf(sourceFormat), to = PixelFormatOf(targetFormat);
  if (!from || !to) return 0;
  return ThreadConverter().ConvertPacked(*from, source, sourceWidth, sourceHeight, *to, target, targetWidth,
                                         targetHeight)
             ? 1
             : 0;
}

int ConvertFrame(const void* source, void* target, int width, int height) {
  return ScaleImage(DVR_PIXEL_I420, DVR_PIXEL_BGRA32, source, width, height, target, width, height);
}

}  // namespace dvrengine
