// Laying out and scaling the tiles of a contact sheet.
#include "host/src/image/contact_sheet.h"

#include <algorithm>
#include <cstring>

namespace dvrview {

namespace {

// Lays pictures out in a grid on one RGB sheet. ContactSheet picks a common tile size, fills the
// sheet with the background and has DrawTile scale each non-empty picture into its cell. A cell
// follows from the picture's index alone, so empty pictures still take up a place. Source and
// sheet both hold three bytes per pixel in rows without padding.
constexpr int kGap = 4;
constexpr uint8_t kBackground = 24;

// Scales picture into the tile at (left, top) of the sheet, sampling the
// nearest source pixel of each tile pixel.
void DrawTile(Picture& sheet, const Picture& picture, int left, int top, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // Multiplying in 64 bits avoids overflow, and y < height keeps the result below
    // picture.height: 480 rows drawn in 240 take y = 239 from row 478.
    const int sourceY = int(int64_t(y) * picture.height / height);
    uint8_t* row = &sheet.rgb[(size_t(top + y) * size_t(sheet.width) + size_t(left)) * 3];
    for (int x = 0; x < width; ++x) {
      const int sourceX = int(int64_t(x) * picture.width / width);
      std::memcpy(row + size_t(x) * 3, &picture.rgb[(size_t(sourceY) * size_t(picture.width) + size_t(sourceX)) * 3], 3);
    }
  }
}

}  // namespace

Picture ContactSheet(const std::vector<Picture>& pictures, int maxTileWidth) {
  Picture sheet;
  const auto first = std::find_if(pictures.begin(), pictures.end(), [](const Picture& p) { return !p.empty(); });
  if (first == pictures.end()) return sheet;
  int widest = 0;
  for (const Picture& picture : pictures) widest = std::max(widest, picture.width);
  const int tileWidth = std::min(widest, maxTileWidth);
  // A first picture of 704x576 at tile width 352 gives 288 rows; pictures of another aspect are
  // stretched to fit. The minimum of 1 keeps very flat pictures visible.
  const int tileHeight = std::max(1, int(int64_t(tileWidth) * first->height / first->width));
  const int count = static_cast<int>(pictures.size());
  const int columns = std::min(count, 4);
  // Rounds up: 5 pictures in 4 columns give (5 + 3) / 4 = 2 rows. The count is at least 1 here, so
  // columns is not zero.
  const int rows = (count + columns - 1) / columns;
  sheet.width = columns * tileWidth + (columns + 1) * kGap;
  sheet.height = rows * tileHeight + (rows + 1) * kGap;
  sheet.rgb.assign(size_t(sheet.width) * size_t(sheet.height) * 3, kBackground);
  for (int i = 0; i < count; ++i) {
    if (pictures[size_t(i)].empty()) continue;
    const int left = kGap + (i % columns) * (tileWidth + kGap);
    const int top = kGap + (i / columns) * (tileHeight + kGap);
    DrawTile(sheet, pictures[size_t(i)], left, top, tileWidth, tileHeight);
  }
  return sheet;
}

}  // namespace dvrview
