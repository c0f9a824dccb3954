// Base64 of 7-bit text, for credentials and the DDNS request.
#include "live/src/cgi/base64.h"

namespace onwatch {

// Splits each group of three bytes into four six-bit alphabet indexes and pads the last group;
// empty text or a byte of 128 or more gives nothing, before any output is built.
std::optional<std::string> Base64Encode(std::string_view text) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.empty()) return std::nullopt;
  for (unsigned char c : text) {
    if (c >= 128) return std::nullopt;
  }
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= text.size(); i += 3) {
    unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
  }
  if (size_t left = text.size() - i; left > 0) {
    unsigned v = (unsigned char)text[i] << 16 | (left == 2 ? (unsigned char)text[i + 1] << 8 : 0);
    // "A" alone (65) gives v = 65 << 16 and the indexes 16 and 16, so "QQ==".
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], left == 2 ? kAlphabet[(v >> 6) & 63] : '=', '='};
  }
  return out;
}

}  // namespace onwatch
