// A picture as the host keeps it: 8-bit red, green, blue, rows top to bottom
// without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace dvrview {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width * height * 3 bytes

  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace dvrview
