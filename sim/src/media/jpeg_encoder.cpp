/*
 * Compresses planar 4:2:0 pictures with TurboJPEG and slips a comment segment in behind the
 * two-byte start marker. The compressor handle is made once and reused until the encoder goes
 * away. The library allocates the output buffer, so Encode frees it on both ways out.
 */
#include "sim/src/media/jpeg_encoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <stdexcept>

namespace dvrsim {

std::string CommentSegment(std::string_view text) {
  // The length field counts its own two bytes but not the marker, and it ends at 65535, hence the
  // cut at 65533. Empty text gives FF FE 00 02.
  const size_t length = std::min<size_t>(text.size(), 65533) + 2;
  std::string segment = "\xFF\xFE";
  segment.push_back(static_cast<char>(length >> 8));
  segment.push_back(static_cast<char>(length & 0xFF));
  segment.append(text.substr(0, length - 2));
  return segment;
}

JpegEncoder::JpegEncoder(int quality) : handle_(tjInitCompress()), quality_(quality) {
  if (handle_ == nullptr) throw std::runtime_error("no JPEG encoder");
}

JpegEncoder::~JpegEncoder() { tjDestroy(handle_); }

std::string JpegEncoder::Encode(const YuvPicture& picture, std::string_view comment) {
  const unsigned char* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
  int strides[3] = {picture.width, picture.width / 2, picture.width / 2};
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  if (tjCompressFromYUVPlanes(handle_, planes, picture.width, strides, picture.height, TJSAMP_420, &jpeg, &size,
                              quality_, TJFLAG_FASTDCT) != 0 ||
      size < 2) {
    tjFree(jpeg);
    return {};
  }
  // The comment segment goes right after the start-of-image marker.
  std::string out(reinterpret_cast<const char*>(jpeg), 2);
  out += CommentSegment(comment);
  out.append(reinterpret_cast<const char*>(jpeg) + 2, size - 2);
  tjFree(jpeg);
  return out;
}

}  // namespace dvrsim
