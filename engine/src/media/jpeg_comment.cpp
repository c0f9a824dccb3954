// Walking JPEG segments to the device time comment.
#include "engine/src/media/jpeg_comment.h"

#include <string_view>

#include "engine/src/util/device_time.h"

namespace dvrengine {

// Walks the marker segments after the JPEG start marker and returns at the first comment whose
// text parses as a device time. A comment with other text, or with a time that does not parse, is
// stepped over.
std::optional<SYSTEMTIME> JpegDeviceTime(std::span<const uint8_t> bytes) {
  static constexpr std::string_view kKey = "devtime=";
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  size_t pos = 2;
  while (pos + 4 <= bytes.size()) {
    if (bytes[pos] != 0xFF) return std::nullopt;
    const uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // picture data or end: no comment before it
    // The length counts its own two bytes but not the marker: FF FE 00 12 leaves 16 bytes of text,
    // and the next segment starts at pos + 20.
    const size_t length = (size_t{bytes[pos + 2]} << 8) | bytes[pos + 3];
    if (length < 2 || pos + 2 + length > bytes.size()) return std::nullopt;
    if (marker == 0xFE) {
      std::string_view text(reinterpret_cast<const char*>(bytes.data() + pos + 4), length - 2);
      while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
      if (text.starts_with(kKey)) {
        if (auto time = ParseDeviceTime(text.substr(kKey.size()))) return time;
      }
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

}  // namespace dvrengine
