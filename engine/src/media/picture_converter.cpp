// libswscale conversions into packed pictures.
#include "engine/src/media/picture_converter.h"

#include <cstring>

#include "engine/src/media/pixel_formats.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace dvrengine {

namespace {

// The JPEG decoder names full-range YUV by formats swscale calls deprecated;
// the same layout with the range given explicitly converts alike, quietly.
AVPixelFormat WithoutRangeAlias(AVPixelFormat format, bool& fullRange) {
  // True for the aliases below; the default branch takes it back and keeps the format as it was.
  fullRange = true;
  switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: fullRange = false; return format;
  }
}

// Points planes and strides into base with alignment 1, so rows follow each other without padding.
// No pixels are copied.
bool Fill(AVPixelFormat format, const uint8_t* base, int width, int height, uint8_t* planes[4], int strides[4]) {
  return av_image_fill_arrays(planes, strides, base, format, width, height, 1) >= 0;
}

// Room behind every picture for swscale's whole-vector writes and reads.
constexpr size_t kSlack = 256;

// Bounds the sizes before they are multiplied: 16384 x 16384 at 4 bytes a pixel is 1 GiB.
bool SizeOk(int width, int height) { return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide; }

}  // namespace

// Keeps the swscale context while size, formats and range stay the same. After false, picture()
// may still show older or unfinished bytes, so the result must be checked first.
bool PictureConverter::Convert(const AVFrame& frame, AVPixelFormat format) {
  if (!SizeOk(frame.width, frame.height)) return false;
  bool aliasFull = false;
  const AVPixelFormat source = WithoutRangeAlias(static_cast<AVPixelFormat>(frame.format), aliasFull);
  // Full range is known from either sign: a YUVJ format, or a plain format whose color_range says
  // JPEG.
  const Setup setup{frame.width, frame.height, source, format, aliasFull || frame.color_range == AVCOL_RANGE_JPEG};
  if (!context_ || !(setup == setup_)) {
    context_.reset(sws_getContext(setup.width, setup.height, source, setup.width, setup.height, format, SWS_BILINEAR,
                                  nullptr, nullptr, nullptr));
    if (!context_) return false;
    if (setup.fullRange) {
      int* inverse = nullptr;
      int* table = nullptr;
      int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
      // The settings are read first so that only the source range changes; the rest goes back as
      // it was.
      if (sws_getColorspaceDetails(context_.get(), &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                   &saturation) >= 0) {
        sws_setColorspaceDetails(context_.get(), inverse, 1, table, dstRange, brightness, contrast, saturation);
      }
    }
    // After a failed creation context_ is null, which is enough to make the next call try again.
    setup_ = setup;
  }
  pictureBytes_ = PictureBytes(format, frame.width, frame.height);
  picture_.resize(pictureBytes_ + kSlack);
  uint8_t* planes[4] = {};
  int strides[4] = {};
  if (!Fill(format, picture_.data(), frame.width, frame.height, planes, strides)) return false;
  return sws_scale(context_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) == frame.height;
}

// Works on copies in padded buffers, so swscale never touches the caller's memory. target must
// have room for the whole target picture and is written only on success. The result also replaces
// what picture() shows.
bool PictureConverter::ConvertPacked(AVPixelFormat sourceFormat, const void* source, int sourceWidth, int sourceHeight,
                                     AVPixelFormat targetFormat, void* target, int targetWidth, int targetHeight) {
  if (source == nullptr || target == nullptr || !SizeOk(sourceWidth, sourceHeight) ||
      !SizeOk(targetWidth, targetHeight)) {
    return false;
  }
  // The context now serves another conversion, so the next Convert must build its own; a width of
  // 0 matches no frame it accepts.
  setup_ = Setup{};
  // swscale takes over the released context and either returns it for reuse or frees it and makes
  // a new one.
  context_.reset(sws_getCachedContext(context_.release(), sourceWidth, sourceHeight, sourceFormat, targetWidth,
                                      targetHeight, targetFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!context_) return false;
  const size_t sourceBytes = PictureBytes(sourceFormat, sourceWidth, sourceHeight);
  pictureBytes_ = PictureBytes(targetFormat, targetWidth, targetHeight);
  source_.resize(sourceBytes + kSlack);
  std::memcpy(source_.data(), source, sourceBytes);
  picture_.resize(pictureBytes_ + kSlack);
  uint8_t* sourcePlanes[4] = {};
  int sourceStrides[4] = {};
  uint8_t* targetPlanes[4] = {};
  int targetStrides[4] = {};
  if (!Fill(sourceFormat, source_.data(), sourceWidth, sourceHeight, sourcePlanes, sourceStrides) ||
      !Fill(targetFormat, picture_.data(), targetWidth, targetHeight, targetPlanes, targetStrides)) {
    return false;
  }
  if (sws_scale(context_.get(), sourcePlanes, sourceStrides, 0, sourceHeight, targetPlanes, targetStrides) !=
      targetHeight) {
    return false;
  }
  std::memcpy(target, picture_.data(), pictureBytes_);
  return true;
}

}  // namespace dvrengine
