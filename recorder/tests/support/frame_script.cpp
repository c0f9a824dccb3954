// Building scripted frame records.
#include "recorder/tests/support/frame_script.h"

#include <zlib.h>

#include <cstring>

namespace capturo::testing {

// Fields not set here stay zero because the header starts value-initialised.
std::vector<uint8_t> ScriptedFrame::Record(uint16_t channel) const {
  DvrMediaFrameHeader header{};
  header.magic = DVR_MEDIA_FRAME_MAGIC;
  header.kind = kind;
  header.codec = codec;
  header.flags = key ? DVR_MEDIA_FLAG_KEY_FRAME : 0;
  header.headerSize = DVR_MEDIA_FRAME_HEADER_SIZE;
  header.stampMs = stampMs;
  header.payloadLength = static_cast<uint32_t>(payload.size());
  // The checksum covers the payload alone, not the header; ReadDataFile computes it over the same
  // bytes and stops at a record where the two differ.
  header.payloadCrc32 = static_cast<uint32_t>(crc32_z(0, payload.data(), payload.size()));
  header.channel = channel;
  std::vector<uint8_t> record(sizeof header + payload.size());
  std::memcpy(record.data(), &header, sizeof header);
  // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
  if (!payload.empty()) std::memcpy(record.data() + sizeof header, payload.data(), payload.size());
  return record;
}

std::vector<uint8_t> PicturePayload(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  // Unsigned arithmetic wraps, so a given seed and size yield the same bytes on every run.
  uint32_t state = seed * 2654435761u + 12345u;
  for (uint8_t& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  // Below four bytes the two markers would overlap or run outside the buffer, so such a payload
  // keeps its generated bytes.
  if (size >= 4) {
    bytes[0] = 0xFF, bytes[1] = 0xD8;                // start of image
    bytes[size - 2] = 0xFF, bytes[size - 1] = 0xD9;  // end of image
  }
  return bytes;
}

std::vector<ScriptedFrame> Script(const ScriptOptions& options) {
  std::vector<ScriptedFrame> frames;
  for (uint32_t i = 0; i < options.frames; ++i) {
    ScriptedFrame picture;
    picture.codec = options.codec;
    // With firstKeyAt 3 and keyEvery 10 the key frames are 3, 13 and 23. The first test keeps the
    // unsigned subtraction from wrapping; keyEvery must not be 0.
    picture.key = i >= options.firstKeyAt && (i - options.firstKeyAt) % options.keyEvery == 0;
    picture.stampMs = options.firstStampMs + i * options.frameIntervalMs;
    picture.payload = PicturePayload(options.pictureBytes, i);
    frames.push_back(std::move(picture));
    if (options.audio) {
      ScriptedFrame sound;
      sound.kind = DVR_MEDIA_KIND_AUDIO;
      sound.codec = DVR_MEDIA_CODEC_MULAW;
      sound.key = false;
      // picture was moved from above, but that empties only its payload; the stamp is a plain
      // number and still holds.
      sound.stampMs = picture.stampMs;
      sound.payload = PicturePayload(320, 100000 + i);
      frames.push_back(std::move(sound));
    }
  }
  return frames;
}

}  // namespace capturo::testing
