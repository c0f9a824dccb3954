// Pictures that carry their own number, so that a test can tell from a
// decoded picture which frame of a recording it is: 16 bits as a 4 x 4 grid
// of black and white squares, which survive JPEG and H.264 compression. And
// their encoders: baseline JPEG, and H.264 with a key frame every n pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace dvrengine::testing {

inline constexpr int kNumberedSide = 64;  // width and height of the pictures

struct EncodedPicture {
  std::vector<uint8_t> bytes;  // one JPEG, or one H.264 access unit (Annex B)
  bool keyFrame = true;
};

class PictureEncoder {
 public:
  // codec: DVR_MEDIA_CODEC_MJPEG or DVR_MEDIA_CODEC_H264 (keyEvery pictures apart).
  PictureEncoder(uint8_t codec, int keyEvery = 10);
  ~PictureEncoder();
  PictureEncoder(const PictureEncoder&) = delete;
  PictureEncoder& operator=(const PictureEncoder&) = delete;

  // The picture of number (each encoder is fed numbers in order).
  EncodedPicture Encode(uint16_t number);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The number a delivered picture carries; pixels are 4-byte BGRA rows of
// width; turned: read it as a picture flipped both ways shows it. Nothing when a
// square is neither black nor white.
std::optional<uint16_t> ReadPictureNumber(const uint8_t* bgra, int width, int height, bool turned = false);

}  // namespace dvrengine::testing
