// The pictures' coding: a picture coded row by row, with only the changed
// rows coded anew, decodes to exactly the pixels of the picture coded whole.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <vector>

#include "sim/src/media/jpeg_encoder.h"
#include "sim/src/media/row_cached_jpeg.h"
#include "sim/src/media/test_picture.h"

namespace dvrsim::testing {
namespace {

std::vector<unsigned char> Pixels(const std::string& jpeg, int& width, int& height) {
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colourspace = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  std::vector<unsigned char> rgb;
  if (tjDecompressHeader3(handle, bytes, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
    rgb.resize(size_t(width) * height * 3);
    if (tjDecompress2(handle, bytes, jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB, 0) != 0) rgb.clear();
  }
  tjDestroy(handle);
  return rgb;
}

TEST(PictureTest, RowCodedPicturesDecodeAsPicturesCodedWhole) {
  for (auto [width, height] : {std::pair{704, 576}, std::pair{320, 240}}) {
    TestPicture source(width, height);
    YuvPicture picture(width, height);
    RowCachedJpeg rows(width, height);
    JpegEncoder whole;
    int coded = 0;
    for (int i = 0; i < 6; ++i) {
      source.Draw(i < 3 ? 5 : 0, 16, 1766063539000 + i * 40, picture);
      const std::string a = rows.Encode(picture, "devtime=x");
      const std::string b = whole.Encode(picture, "devtime=x");
      if (i > 0 && i != 3) coded += rows.rowsCoded();
      int wa = 0, ha = 0, wb = 0, hb = 0;
      std::vector<unsigned char> pa = Pixels(a, wa, ha), pb = Pixels(b, wb, hb);
      ASSERT_FALSE(pa.empty()) << "picture " << i;
      EXPECT_EQ(wa, width);
      EXPECT_EQ(ha, height);
      EXPECT_TRUE(pa == pb) << "picture " << i << " of " << width << "x" << height;
    }
    // From one picture to the next only the moving square's and the clock's rows change.
    EXPECT_LT(coded, 4 * rows.rows() / 2) << width << "x" << height;
  }
}

}  // namespace
}  // namespace dvrsim::testing
