// user/Serial.cgi: bytes for the device's own controller (MASTER) or for the
// PTZ camera on a DVR channel (SLAVE), kept in the order they came.
#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

constexpr size_t kMostBytes = 256;

// Two-digit hexadecimal bytes separated by spaces: "07 ff 01 00".
std::optional<std::string> SerialBytes(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    if (text.front() == ' ') {
      text.remove_prefix(1);
      continue;
    }
    size_t end = text.find(' ');
    std::string_view token = text.substr(0, end);
    // The limit is tested before a byte is added, so 256 bytes pass and a 257th refuses the whole
    // text. A lone digit such as "7" is refused too.
    if (token.size() != 2 || bytes.size() >= kMostBytes) return std::nullopt;
    int value = 0;
    for (char c : token) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      // The first digit is shifted up by the second: "ff" gives 15 * 16 + 15 = 255.
      value = value * 16 + digit;
    }
    bytes.push_back(static_cast<char>(value));
    // The rest still begins with its space, which the next round strips; runs of spaces are
    // therefore accepted.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  // Text that is empty or only spaces is refused, so a write carries at least one byte.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

}  // namespace

Answer SerialPage(PageContext& page) {
  if (!page.Is("action", "write")) return Refused(Refusal::kUnknown);
  if (page.query.Has("instruct") && !page.Is("instruct", "move") && !page.Is("instruct", "limit")) {
    return Refused(Refusal::kInvalid);
  }
  if (page.Is("device", "SLAVE")) {
    // Only a DVR has cameras behind its channels, and the channel must be given, from 1 up to the
    // device's count.
    if (page.state.facts.kind != DeviceKind::kDvr || !page.Int("channel", 1, page.state.facts.channels)) {
      return Refused(Refusal::kInvalid);
    }
  } else if (!page.Is("device", "MASTER")) {
    return Refused(Refusal::kInvalid);
  }
  // The baud rate is optional and only checked for its range; it is not stored with the bytes.
  if (page.query.Has("baudrate") && !page.Int("baudrate", 0, 115200)) return Refused(Refusal::kInvalid);
  std::optional<std::string_view> data = page.query.Find("data");
  std::optional<std::string> bytes = data ? SerialBytes(*data) : std::nullopt;
  if (!bytes) return Refused(Refusal::kInvalid);
  // Appended once every check has passed, so a refused request adds no part of its data.
  page.state.serialBytes += *bytes;
  page.changed = true;
  return Accepted();
}

}  // namespace dvrsim
