// Shrinking and encoding pictures with the JPEG library.
#include "host/src/serve/jpeg_tiles.h"

#include <turbojpeg.h>

#include <algorithm>

#include "host/src/core/host_error.h"

namespace dvrview {

TileSize FitInto(const Picture& picture, TileSize box) {
  if (picture.empty() || box.width <= 0 || box.height <= 0) return {picture.width, picture.height};
  const int width = std::min(picture.width, box.width), height = std::min(picture.height, box.height);
  // The smaller of the two scales keeps the picture inside the box.
  if (int64_t{width} * picture.height <= int64_t{height} * picture.width) {
    return {width, std::max(1, int(int64_t{width} * picture.height / picture.width))};
  }
  return {std::max(1, int(int64_t{height} * picture.width / picture.height)), height};
}

Picture Shrunk(const Picture& picture, TileSize size) {
  if (size.width >= picture.width && size.height >= picture.height) return picture;
  Picture out;
  out.width = size.width;
  out.height = size.height;
  out.shownMs = picture.shownMs;
  out.rgb.resize(size_t(size.width) * size_t(size.height) * 3);
  for (int y = 0; y < size.height; ++y) {
    const int top = int(int64_t{y} * picture.height / size.height);
    const int bottom = std::max(top + 1, int(int64_t{y + 1} * picture.height / size.height));
    for (int x = 0; x < size.width; ++x) {
      const int left = int(int64_t{x} * picture.width / size.width);
      const int right = std::max(left + 1, int(int64_t{x + 1} * picture.width / size.width));
      uint32_t sum[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy) {
        const uint8_t* row = &picture.rgb[(size_t(sy) * size_t(picture.width) + size_t(left)) * 3];
        for (int sx = left; sx < right; ++sx, row += 3) {
          sum[0] += row[0];
          sum[1] += row[1];
          sum[2] += row[2];
        }
      }
      const uint32_t count = uint32_t(bottom - top) * uint32_t(right - left);
      uint8_t* to = &out.rgb[(size_t(y) * size_t(size.width) + size_t(x)) * 3];
      for (int c = 0; c < 3; ++c) to[c] = uint8_t((sum[c] + count / 2) / count);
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
