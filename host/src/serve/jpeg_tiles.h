// Pictures made small enough for their tile and JPEG-encoded for the page.
// An encoder is one thread's: the JPEG library's handle is not shared.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/src/core/picture.h"

namespace dvrview {

struct TileSize {
  int width = 0;
  int height = 0;
};

// The size picture is shown at in a tile of box: the largest that fits it
// with the picture's proportions, never larger than the picture itself (the
// browser enlarges it for less than the bytes would cost).
TileSize FitInto(const Picture& picture, TileSize box);

// picture shrunk to size, each pixel the mean of those it covers.
Picture Shrunk(const Picture& picture, TileSize size);

class JpegEncoder {
 public:
  JpegEncoder();  // HostError when the JPEG library cannot make a compressor
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // The picture as a JPEG file; HostError when the library fails.
  std::vector<uint8_t> Encode(const Picture& picture, int quality = 75);

 private:
  void* handle_ = nullptr;
};

}  // namespace dvrview
