// Flipping a packed picture (rows without padding) in place: upside down,
// mirrored, or both, in any of the engine's output pixel formats.
#pragma once

#include <cstdint>
#include <span>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace dvrengine {

struct Flip {
  bool vertical = false;    // the last row becomes the first
  bool horizontal = false;  // each row runs right to left
};

// false when the format is not one of the output formats or the picture is
// smaller than its size says (nothing is changed then).
bool FlipPicture(std::span<uint8_t> picture, AVPixelFormat format, int width, int height, Flip flip);

}  // namespace dvrengine
