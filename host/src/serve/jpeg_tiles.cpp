// Shrinking and encoding pictures with the JPEG library.
#include "host/src/serve/jpeg_tiles.h"

#include <turbojpeg.h>

#include <algorithm>
#include <vector>

#include "host/src/core/host_error.h"

namespace dvrview {

// Prepares a picture for its tile: FitInto picks the size, Shrunk averages the pixels down to it,
// and JpegEncoder compresses the result. Pictures are RGB with three bytes a pixel and no padding
// between rows, which both the shrinking and the encoding rely on.
TileSize FitInto(const Picture& picture, TileSize box) {
  if (picture.empty() || box.width <= 0 || box.height <= 0) return {picture.width, picture.height};
  const int width = std::min(picture.width, box.width), height = std::min(picture.height, box.height);
  // The smaller of the two scales keeps the picture inside the box.
  if (int64_t{width} * picture.height <= int64_t{height} * picture.width) {
    // 1920x1080 in a box of 320x240 comes here: 320 * 1080 is less than 240 * 1920, so the width
    // rules and the height is 320 * 1080 / 1920 = 180. The minimum of 1 keeps a very flat picture
    // from losing its height.
    return {width, std::max(1, int(int64_t{width} * picture.height / picture.width))};
  }
  // 704x576 in the same box is ruled by the height: 240 * 704 / 576 gives 293x240.
  return {std::max(1, int(int64_t{height} * picture.width / picture.height)), height};
}

Picture Shrunk(const Picture& picture, TileSize size) {
  if (size.width >= picture.width && size.height >= picture.height) return picture;
  Picture out;
  out.width = size.width;
  out.height = size.height;
  out.shownMs = picture.shownMs;
  out.rgb.resize(size_t(size.width) * size_t(size.height) * 3);
  // The source columns each output column covers, worked out once a picture.
  std::vector<int> left(size_t(size.width)), right(size_t(size.width));
  for (int x = 0; x < size.width; ++x) {
    left[size_t(x)] = int(int64_t{x} * picture.width / size.width);
    // A column ends where the next begins, so shrinking leaves no gap or overlap: 5 columns to 2
    // cover 0..1 and 2..4. The minimum of one source column keeps the count from being zero.
    right[size_t(x)] = std::max(left[size_t(x)] + 1, int(int64_t{x + 1} * picture.width / size.width));
  }
  // Means by a multiply with the count's fixed-point reciprocal: a division
  // per colour and pixel costs more than the adding up.
  const int most = (picture.width / size.width + 2) * (picture.height / size.height + 2);
  std::vector<uint32_t> reciprocal(size_t(most) + 1);
  // Scaled by 65536 and rounded: a count of 4 gives 16384.
  for (int count = 1; count <= most; ++count) reciprocal[size_t(count)] = (65536u + uint32_t(count) / 2) / uint32_t(count);
  const size_t stride = size_t(picture.width) * 3;
  uint8_t* to = out.rgb.data();
  for (int y = 0; y < size.height; ++y) {
    const int top = int(int64_t{y} * picture.height / size.height);
    const int bottom = std::max(top + 1, int(int64_t{y + 1} * picture.height / size.height));
    const uint8_t* rows = &picture.rgb[size_t(top) * stride];
    for (int x = 0; x < size.width; ++x, to += 3) {
      uint32_t r = 0, g = 0, b = 0;
      for (int sy = top; sy < bottom; ++sy) {
        const uint8_t* from = rows + size_t(sy - top) * stride + size_t(left[size_t(x)]) * 3;
        for (int sx = left[size_t(x)]; sx < right[size_t(x)]; ++sx, from += 3) {
          r += from[0];
          g += from[1];
          b += from[2];
        }
      }
      const uint32_t scale = reciprocal[size_t(bottom - top) * size_t(right[size_t(x)] - left[size_t(x)])];
      // Adding half of 65536 before the shift rounds the mean: a sum of 3 over 2 pixels is 3 *
      // 32768 + 32768 = 131072, which shifts to 2.
      to[0] = uint8_t((r * scale + 32768u) >> 16);
      to[1] = uint8_t((g * scale + 32768u) >> 16);
      to[2] = uint8_t((b * scale + 32768u) >> 16);
    }
  }
  return out;
}

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {
  if (handle_ == nullptr) throw HostError("the JPEG library cannot make a compressor");
}

JpegEncoder::~JpegEncoder() { tjDestroy(handle_); }

std::vector<uint8_t> JpegEncoder::Encode(const Picture& picture, int quality) {
  if (picture.empty()) throw HostError("no picture to encode");
  unsigned char* jpeg = nullptr;
  unsigned long bytes = 0;
  // The pitch of 0 tells the library that rows are packed tightly. With a null buffer it allocates
  // the output itself, which is why tjFree has to release it on both paths.
  if (tjCompress2(handle_, picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB, &jpeg, &bytes, TJSAMP_420,
                  quality, TJFLAG_FASTDCT) != 0) {
    const std::string reason = tjGetErrorStr2(handle_);
    tjFree(jpeg);
    throw HostError("the JPEG library failed: " + reason);
  }
  std::vector<uint8_t> file(jpeg, jpeg + bytes);
  tjFree(jpeg);
  return file;
}

}  // namespace dvrview
