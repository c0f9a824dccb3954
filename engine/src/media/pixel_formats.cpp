// Output pixel formats.
#include "engine/src/media/pixel_formats.h"

#include "dvr/engine.h"

namespace dvrengine {

// Maps output format codes to FFmpeg formats and gives the size of a packed picture in those
// formats, 0 for others.
std::optional<AVPixelFormat> PixelFormatOf(int code) {
  switch (code) {
    case DVR_PIXEL_BGRA32: return AV_PIX_FMT_BGRA;
    case DVR_PIXEL_BGR24: return AV_PIX_FMT_BGR24;
    case DVR_PIXEL_I420: return AV_PIX_FMT_YUV420P;
    default: return std::nullopt;
  }
}

size_t PictureBytes(AVPixelFormat format, int width, int height) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  switch (format) {
    case AV_PIX_FMT_BGRA: return w * h * 4;
    case AV_PIX_FMT_BGR24: return w * h * 3;
    // For 5 x 3 this is 15 + 2 * 3 * 2 = 27 bytes.
    case AV_PIX_FMT_YUV420P: return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
    default: return 0;
  }
}

}  // namespace dvrengine
