// JPEG pictures of a stream whose pictures change in a few places only: the
// picture is coded with a restart marker after every row of 16-pixel blocks,
// and each row keeps its coded bytes until its pixels change, so that a
// picture costs the coding of the rows that changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/src/media/jpeg_encoder.h"
#include "sim/src/media/test_picture.h"

namespace dvrsim {

class RowCachedJpeg {
 public:
  RowCachedJpeg(int width, int height, int quality = 80);

  // The picture as one baseline JPEG with `comment` right after its start;
  // empty when encoding failed.
  std::string Encode(const YuvPicture& picture, std::string_view comment);
  // Rows coded anew by the last Encode, of rows().
  int rowsCoded() const { return rowsCoded_; }
  int rows() const { return rows_; }

 private:
  bool Prepare(const YuvPicture& picture);
  bool CodeRow(const YuvPicture& picture, int row);

  const int width_, height_, rows_;
  JpegEncoder encoder_;
  std::string header_;                 // start to the scan header, restart interval added; no start marker
  std::vector<std::string> coded_;     // each row's entropy-coded bytes
  YuvPicture strip_;                   // one row of blocks, as its own picture
  YuvPicture previous_;                // the pixels the coded rows hold
  bool prepared_ = false;
  int rowsCoded_ = 0;
};

}  // namespace dvrsim
