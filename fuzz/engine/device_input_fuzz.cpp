// Arbitrary bytes as everything a device sends the engine: the first byte
// picks the reader, the rest is the input. Each reader must stay within its
// input and its fields.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "engine/src/live/connect_facts.h"
#include "engine/src/live/event_notices.h"
#include "engine/src/media/jpeg_comment.h"
#include "engine/src/net/discovery.h"
#include "engine/src/util/wire_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0:
      if (auto facts = dvrengine::ParseConnectFacts(text)) {
        DvrConnectBlock block{};
        dvrengine::FillConnectBlock(*facts, block);
        if (strnlen(block.recordingName, sizeof block.recordingName) == sizeof block.recordingName) __builtin_trap();
        if (block.channelCount < 0 || block.channelCount > 16) __builtin_trap();
      }
      break;
    case 1: {
      dvrengine::EventNoticeReader reader;
      // Fed in two pieces: a notice may be cut anywhere.
      const size_t half = bytes.size() / 2;
      for (auto piece : {bytes.first(half), bytes.subspan(half)}) {
        for (const std::string& notice : reader.Feed(piece)) {
          if (notice.size() > dvrengine::EventNoticeReader::kMaxNotice || notice.empty()) __builtin_trap();
        }
      }
      break;
    }
    case 2:
      dvrengine::JpegDeviceTime(bytes);
      break;
    case 3:
      if (auto device = dvrengine::ParseDiscoveryAnswer(text, "127.0.0.1")) {
        if (device->address.size() > 63 || device->name.size() > 63) __builtin_trap();
      }
      break;
    default: {
      const std::string wire = dvrengine::EncodeForWire(text);
      for (char c : wire) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) __builtin_trap();
      }
      break;
    }
  }
  return 0;
}
