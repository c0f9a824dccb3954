// G.711 mu-law sound decoded to 16-bit PCM.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/src/media/ffmpeg_handles.h"

namespace dvrengine {

class MulawDecoder {
 public:
  MulawDecoder();
  // The PCM of a block of mu-law bytes (two bytes a sample, 8000 Hz mono);
  // empty when it does not decode. Valid until the next call.
  std::span<const uint8_t> Decode(std::span<const uint8_t> mulaw);

 private:
  CodecContextHandle context_;
  PacketHandle packet_;
  FrameHandle frame_;
  std::vector<uint8_t> pcm_;
};

}  // namespace dvrengine
