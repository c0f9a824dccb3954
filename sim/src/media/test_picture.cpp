/*
 * Paints the test picture directly into the Y, U and V planes. The bars and the grey ramp are
 * drawn once, into a background. A call to Draw copies that background over the output first,
 * which wipes the previous square and clock, and then paints one cell or a grid of cells on top.
 * Shapes and letters alike go through FillRect, which clips them to the picture.
 */
#include "sim/src/media/test_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sim/src/media/font.h"

namespace dvrsim {

namespace {

struct Colour {
  uint8_t y, u, v;
};

// The eight bars at 75 %, in YCbCr: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Colour kBars[] = {{180, 128, 128}, {162, 44, 142}, {131, 156, 44}, {112, 72, 58},
                            {84, 184, 198},  {65, 100, 212}, {35, 212, 114}, {16, 128, 128}};

}  // namespace

void YuvPicture::FillRect(int x0, int y0, int w, int h, uint8_t luma, uint8_t cb, uint8_t cr) {
  // The far edges are worked out before x0 and y0 are clamped; otherwise a rectangle at -3 of
  // width 10 would end at 10 instead of 7.
  const int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) std::memset(&y[size_t(row) * width + x0], luma, size_t(x1 - x0));
  const int half = width / 2;
  // Chroma has half the resolution, so the range is rounded outwards: pixels 3 to 5 touch chroma
  // columns 1 and 2. The bound at height / 2 matters for an odd height.
  for (int row = y0 / 2; row < (y1 + 1) / 2 && row < height / 2; ++row) {
    const int from = x0 / 2, to = std::min(half, (x1 + 1) / 2);
    std::memset(&u[size_t(row) * half + from], cb, size_t(to - from));
    std::memset(&v[size_t(row) * half + from], cr, size_t(to - from));
  }
}

void YuvPicture::Text(int x, int y0, int scale, std::string_view text, uint8_t luma) {
  for (char c : text) {
    const auto rows = GlyphOf(c);
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        if (rows[row] & (0x10 >> col)) FillRect(x + col * scale, y0 + row * scale, scale, scale, luma);
      }
    }
    x += (kGlyphWidth + 1) * scale;
  }
}

TestPicture::TestPicture(int width, int height) : background_(width, height) {
  // Rounded up so that eight bars reach the right edge: a width of 100 gives bars of 13, and the
  // last one is clipped.
  const int barWidth = (width + 7) / 8;
  for (int i = 0; i < 8; ++i) {
    background_.FillRect(i * barWidth, 0, barWidth, height * 2 / 3, kBars[i].y, kBars[i].u, kBars[i].v);
  }
  // Below the bars a grey ramp, so that the picture has fine detail too.
  const int steps = 16;
  for (int i = 0; i < steps; ++i) {
    // The extra pixel of width covers the gaps that integer division leaves between steps; the
    // next step paints over any surplus. Luma runs from 16 to 235.
    background_.FillRect(i * width / steps, height * 2 / 3, width / steps + 1, height - height * 2 / 3,
                         static_cast<uint8_t>(16 + i * 219 / (steps - 1)));
  }
}

void TestPicture::DrawCell(int channel, int64_t time, int x, int y, int w, int h, YuvPicture& out) const {
  const int scale = std::max(1, h / 120);
  // A square that crosses the picture once every four seconds of device time.
  const int side = std::max(8, h / 12);
  const int travel = std::max(1, w - side);
  // The second modulo keeps the phase in 0..3999 for times before zero too: -1 gives 3999.
  const int64_t phase = ((time % 4000) + 4000) % 4000;
  out.FillRect(x + static_cast<int>(phase * travel / 4000), y + h / 3, side, side, 235);

  char label[16];
  std::snprintf(label, sizeof label, "CH %02d", channel);
  out.FillRect(x + scale * 2, y + scale * 2, scale * 33, scale * 11, 16);
  out.Text(x + scale * 4, y + scale * 4, scale, label, 235);

  const DeviceTime t = TimeOf(time);
  char date[16], clock[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.year, t.month, t.day);
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  const int lineHeight = (kGlyphHeight + 3) * scale;
  out.FillRect(x + scale * 2, y + h - lineHeight * 2 - scale * 3, scale * 6 * 12 + scale * 4, lineHeight * 2 + scale, 16);
  out.Text(x + scale * 4, y + h - lineHeight * 2 - scale, scale, date, 235);
  out.Text(x + scale * 4, y + h - lineHeight - scale, scale, clock, 235);
}

void TestPicture::Draw(int channel, int channels, int64_t time, YuvPicture& out) const {
  out.y = background_.y;
  out.u = background_.u;
  out.v = background_.v;
  if (channel > 0) {
    DrawCell(channel, time, 0, 0, out.width, out.height, out);
    return;
  }
  // The multi-channel view: a square grid of the channels.
  int side = 1;
  while (side * side < channels) ++side;
  // With 5 channels the side is 3, and the four cells left over keep showing the background.
  const int w = out.width / side, h = out.height / side;
  for (int c = 1; c <= channels; ++c) {
    const int x = ((c - 1) % side) * w, y = ((c - 1) / side) * h;
    out.FillRect(x, y, w, 2, 16);
    out.FillRect(x, y, 2, h, 16);
    DrawCell(c, time, x, y, w, h, out);
  }
}

}  // namespace dvrsim
