// Scripted recording data: frame records as the engine hands them over, with
// payloads that tell each frame apart, and sequences of them at a frame rate.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dvr/recording_media.h"

namespace capturo::testing {

struct ScriptedFrame {
  uint8_t kind = DVR_MEDIA_KIND_VIDEO;
  uint8_t codec = DVR_MEDIA_CODEC_MJPEG;
  bool key = true;
  uint32_t stampMs = 0;  // the engine's stamp
  std::vector<uint8_t> payload;

  // The whole record: header (checksum filled in) and payload.
  std::vector<uint8_t> Record(uint16_t channel = 1) const;
};

// size bytes that begin and end like a JPEG picture and are different for
// every seed.
std::vector<uint8_t> PicturePayload(size_t size, uint32_t seed);

struct ScriptOptions {
  uint32_t firstStampMs = 5000;
  uint32_t frames = 250;
  uint32_t frameIntervalMs = 40;  // 25 a second
  uint8_t codec = DVR_MEDIA_CODEC_MJPEG;
  uint32_t keyEvery = 1;          // every n-th frame is a key frame (MJPEG: all)
  uint32_t firstKeyAt = 0;        // frames before it are not key frames
  size_t pictureBytes = 2000;
  bool audio = false;             // a 320-byte sound block after every picture
};

// Pictures (and sound) in the order the engine would hand them over.
std::vector<ScriptedFrame> Script(const ScriptOptions& options);

}  // namespace capturo::testing
