// Baseline JPEG pictures from the test picture, with the device time in a
// comment segment so that a reader of the pictures alone still has it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sim/src/media/test_picture.h"

namespace dvrsim {

// A comment segment (marker, length, text) holding text, cut to what one holds.
std::string CommentSegment(std::string_view text);

class JpegEncoder {
 public:
  explicit JpegEncoder(int quality = 80);
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // The picture as a JPEG whose first segment after the start is a comment
  // holding `comment`; empty when encoding failed.
  std::string Encode(const YuvPicture& picture, std::string_view comment);

 private:
  void* handle_;
  int quality_;
};

}  // namespace dvrsim
