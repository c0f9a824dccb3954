#include "sim/src/media/jpeg_encoder.h"

#include <turbojpeg.h>

#include <stdexcept>

namespace dvrsim {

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
  const size_t length = std::min<size_t>(comment.size(), 65533) + 2;
  std::string out;
  out.reserve(size + length + 2);
  out.append(reinterpret_cast<const char*>(jpeg), 2);
  out.push_back(static_cast<char>(0xFF));
  out.push_back(static_cast<char>(0xFE));
  out.push_back(static_cast<char>(length >> 8));
  out.push_back(static_cast<char>(length & 0xFF));
  out.append(comment.substr(0, length - 2));
  out.append(reinterpret_cast<const char*>(jpeg) + 2, size - 2);
  tjFree(jpeg);
  return out;
}

}  // namespace dvrsim
