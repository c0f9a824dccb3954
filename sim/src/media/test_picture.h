// The device's generated picture of a channel: colour bars, the channel
// number, the device's date and time, and an element that moves with the
// time, in planar YUV 4:2:0 ready for the JPEG encoder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sim/src/device/device_clock.h"

namespace dvrsim {

struct YuvPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> y, u, v;  // full, half and half size in both directions

  YuvPicture(int w, int h) : width(w), height(h), y(size_t(w) * h), u(size_t(w / 2) * (h / 2)), v(u.size()) {}
  void FillRect(int x, int y, int w, int h, uint8_t luma, uint8_t cb = 128, uint8_t cr = 128);
  void Text(int x, int y, int scale, std::string_view text, uint8_t luma);
};

class TestPicture {
 public:
  TestPicture(int width, int height);

  // Channel c (1..16) at device time `time` into `out` (of this size).
  // Channel 0: the multi-channel view of `channels` channels.
  void Draw(int channel, int channels, int64_t time, YuvPicture& out) const;

 private:
  void DrawCell(int channel, int64_t time, int x, int y, int w, int h, YuvPicture& out) const;

  YuvPicture background_;  // the colour bars, drawn once
};

}  // namespace dvrsim
