// In-place flips, plane by plane.
#include "engine/src/media/picture_flip.h"

#include <algorithm>

#include "engine/src/media/pixel_formats.h"

namespace dvrengine {

namespace {

// One plane of rows, each row `width` samples of `sampleBytes` bytes.
void FlipPlane(uint8_t* plane, size_t width, size_t height, size_t sampleBytes, Flip flip) {
  const size_t rowBytes = width * sampleBytes;
  if (flip.vertical) {
    // With 5 rows, 0 swaps with 4 and 1 with 3, and the middle row stays. height must be at least
    // 1, or height - 1 wraps round.
    for (size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(plane + top * rowBytes, plane + (top + 1) * rowBytes, plane + bottom * rowBytes);
    }
  }
  if (flip.horizontal) {
    for (size_t row = 0; row < height; ++row) {
      uint8_t* line = plane + row * rowBytes;
      for (size_t left = 0, right = width - 1; left < right; ++left, --right) {
        // Whole samples change places, so the bytes inside a pixel keep their order.
        std::swap_ranges(line + left * sampleBytes, line + (left + 1) * sampleBytes, line + right * sampleBytes);
      }
    }
  }
}

}  // namespace

bool FlipPicture(std::span<uint8_t> picture, AVPixelFormat format, int width, int height, Flip flip) {
  if (width <= 0 || height <= 0) return false;
  const size_t needed = PictureBytes(format, width, height);
  if (needed == 0 || picture.size() < needed) return false;
  // Comes after the checks, so a picture that is too small fails even when no flip is asked for.
  if (!flip.vertical && !flip.horizontal) return true;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  switch (format) {
    case AV_PIX_FMT_BGRA: FlipPlane(picture.data(), w, h, 4, flip); return true;
    case AV_PIX_FMT_BGR24: FlipPlane(picture.data(), w, h, 3, flip); return true;
    case AV_PIX_FMT_YUV420P: {
      // Chroma sides are halved and rounded up: a 5 x 3 picture has 15 luma bytes, then two 3 x 2
      // planes starting at 15 and 21.
      const size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
      FlipPlane(picture.data(), w, h, 1, flip);
      FlipPlane(picture.data() + w * h, cw, ch, 1, flip);
      FlipPlane(picture.data() + w * h + cw * ch, cw, ch, 1, flip);
      return true;
    }
    default: return false;
  }
}

}  // namespace dvrengine
