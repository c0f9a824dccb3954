// The engine's output pixel format codes and their FFmpeg counterparts.
#pragma once

#include <cstddef>
#include <optional>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace dvrengine {

// DVR_PIXEL_... code -> FFmpeg format; nothing for an unknown code.
std::optional<AVPixelFormat> PixelFormatOf(int code);
// Bytes of a whole picture of the code's format, rows without padding.
size_t PictureBytes(AVPixelFormat format, int width, int height);
// Largest side a picture may have here.
inline constexpr int kMaxPictureSide = 16384;

}  // namespace dvrengine
