// Recording data: one frame record (header and payload contiguous) built in a
// buffer that is reused from frame to frame.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dvr/recording_media.h"

namespace dvrengine {

struct FrameFacts {
  uint8_t kind = DVR_MEDIA_KIND_VIDEO;
  uint8_t codec = DVR_MEDIA_CODEC_MJPEG;
  bool keyFrame = false;
  uint32_t stampMs = 0;
  uint16_t channel = 0;
};

class FrameRecordBuilder {
 public:
  // The record of a payload given in one or two pieces (prefix first, e.g.
  // parameter sets before an access unit); empty when it is too large.
  std::span<const uint8_t> Build(const FrameFacts& facts, std::span<const uint8_t> prefix,
                                 std::span<const uint8_t> payload);

 private:
  std::vector<uint8_t> record_;
};

}  // namespace dvrengine
