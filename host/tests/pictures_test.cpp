// Pictures from the display callback to the PNG files: the board keeps the
// latest picture of each session in either pixel layout the live library
// hands over, PNG files hold exactly the picture, and the contact sheet puts
// each session's picture in its own tile.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/testing/temp_folder.h"
#include "dvr/engine.h"
#include "host/src/core/picture_board.h"
#include "host/src/image/contact_sheet.h"
#include "host/src/image/png_file.h"

namespace dvrview::testing {
namespace {

using dvr::testing::TempFolder;

// A 2x2 picture: red, green / blue, white, in the blue-green-red order the
// callback's pixels come in, 3 or 4 bytes a pixel.
std::vector<uint8_t> Quad(int bytesPerPixel) {
  const uint8_t bgr[4][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  std::vector<uint8_t> pixels;
  for (const auto& pixel : bgr) {
    pixels.insert(pixels.end(), pixel, pixel + 3);
    if (bytesPerPixel == 4) pixels.push_back(255);
  }
  return pixels;
}

const std::vector<uint8_t> kQuadRgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

DvrDisplayRecord RecordOf(const std::vector<uint8_t>& pixels, int width, int height) {
  DvrDisplayRecord record{};
  record.fromLive = 1;
  record.pixels = pixels.data();
  record.width = width;
  record.height = height;
  return record;
}

TEST(PictureBoardTest, KeepsTheLatestPictureOfEachSessionInBothPixelLayouts) {
  PictureBoard board;
  board.SetPixelFormat(1, DVR_PIXEL_BGR24);
  board.SetPixelFormat(2, DVR_PIXEL_BGRA32);
  const std::vector<uint8_t> three = Quad(3), four = Quad(4);
  DvrDisplayRecord first = RecordOf(three, 2, 2), second = RecordOf(four, 2, 2);
  PictureBoard::DisplayCallback(board.UserFor(1), &first);
  PictureBoard::DisplayCallback(board.UserFor(1), &first);
  PictureBoard::DisplayCallback(board.UserFor(2), &second);
  EXPECT_EQ(board.Count(1), 2u);
  EXPECT_EQ(board.Count(2), 1u);
  EXPECT_EQ(board.Count(3), 0u);
  for (int session : {1, 2}) {
    const std::optional<Picture> latest = board.Latest(session);
    ASSERT_TRUE(latest) << session;
    EXPECT_EQ(latest->width, 2);
    EXPECT_EQ(latest->height, 2);
    EXPECT_EQ(latest->rgb, kQuadRgb) << session;
  }
  EXPECT_FALSE(board.Latest(3));
  // A record without pixels counts as a picture and keeps the last one.
  DvrDisplayRecord empty = RecordOf(three, 2, 2);
  empty.pixels = nullptr;
  PictureBoard::DisplayCallback(board.UserFor(1), &empty);
  EXPECT_EQ(board.Count(1), 3u);
  EXPECT_EQ(board.Latest(1)->rgb, kQuadRgb);
  board.Reset(1);
  EXPECT_EQ(board.Count(1), 0u);
  EXPECT_FALSE(board.Latest(1));
}

TEST(PngFileTest, AWrittenPictureReadsBackExactly) {
  TempFolder folder;
  Picture picture{3, 2, {}};
  for (int i = 0; i < 18; ++i) picture.rgb.push_back(static_cast<uint8_t>(i * 14));
  const std::filesystem::path path = folder.Path("picture.png");
  WritePng(picture, path);
  const std::optional<Picture> back = ReadPng(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->rgb, picture.rgb);
  EXPECT_FALSE(ReadPng(folder.Path("missing.png")));
  EXPECT_THROW(WritePng(Picture{}, folder.Path("empty.png")), std::exception);
}

TEST(ContactSheetTest, EachPictureHasItsTileInRowsOfFour) {
  std::vector<Picture> pictures;
  for (int i = 0; i < 5; ++i) {
    Picture picture{8, 6, std::vector<uint8_t>(8 * 6 * 3, static_cast<uint8_t>(40 * (i + 1)))};
    pictures.push_back(picture);
  }
  pictures[4] = Picture{16, 12, std::vector<uint8_t>(16 * 12 * 3, 200)};  // a larger one is scaled down
  const Picture sheet = ContactSheet(pictures, 8);
  // Four columns and two rows of 8x6 tiles with 4-pixel gaps.
  EXPECT_EQ(sheet.width, 4 * 8 + 5 * 4);
  EXPECT_EQ(sheet.height, 2 * 6 + 3 * 4);
  auto at = [&](int x, int y) { return sheet.rgb[(size_t(y) * size_t(sheet.width) + size_t(x)) * 3]; };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(at(4 + i * 12 + 3, 4 + 3), 40 * (i + 1)) << "tile " << i;
  EXPECT_EQ(at(4 + 3, 4 + 6 + 4 + 3), 200);   // the fifth, first in the second row
  EXPECT_EQ(at(4 + 12 + 3, 4 + 6 + 4 + 3), 24);  // no sixth: background
  EXPECT_EQ(at(2, 2), 24);                     // the gap
  EXPECT_TRUE(ContactSheet({}).empty());
}

}  // namespace
}  // namespace dvrview::testing
