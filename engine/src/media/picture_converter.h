// Pixel conversion and scaling with libswscale, into pictures whose rows have
// no padding: decoded frames into a session's output format, and the
// libraries' own pictures (image scale, frame convert).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/src/media/ffmpeg_handles.h"

namespace dvrengine {

class PictureConverter {
 public:
  // Converts frame into format at the frame's size; false when swscale
  // cannot. The picture stays in the converter until the next call.
  bool Convert(const AVFrame& frame, AVPixelFormat format);
  std::span<const uint8_t> picture() const { return {picture_.data(), pictureBytes_}; }
  // The same picture, for changes in place (a flip) before it is handed on.
  std::span<uint8_t> editablePicture() { return {picture_.data(), pictureBytes_}; }

  // Converts and scales a packed picture (rows without padding) into another.
  // false for sizes out of range or formats swscale cannot take.
  bool ConvertPacked(AVPixelFormat sourceFormat, const void* source, int sourceWidth, int sourceHeight,
                     AVPixelFormat targetFormat, void* target, int targetWidth, int targetHeight);

 private:
  SwsHandle context_;
  // What context_ was made for, when it was made for a decoded frame.
  struct Setup {
    int width = 0;
    int height = 0;
    AVPixelFormat source = AV_PIX_FMT_NONE;
    AVPixelFormat target = AV_PIX_FMT_NONE;
    bool fullRange = false;
    bool operator==(const Setup&) const = default;
  };
  Setup setup_;
  // swscale's vector code may write past the end of a picture and read past
  // the end of its source: both go through buffers with room behind them.
  std::vector<uint8_t> picture_;
  size_t pictureBytes_ = 0;
  std::vector<uint8_t> source_;
};

}  // namespace dvrengine
