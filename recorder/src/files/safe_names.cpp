// Safe file names: a byte-by-byte filter with a small UTF-8 validator.
#include "recorder/src/files/safe_names.h"

#include <cstdint>

namespace capturo {
namespace {

bool IsPlainAllowed(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
         c == '-' || c == '_';
}

// Length of the valid UTF-8 sequence of two to four bytes at the start of
// text, or 0 (overlong forms, surrogates and values beyond U+10FFFF are invalid).
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF) return 0;
  if (value >= 0xD800 && value <= 0xDFFF) return 0;
  return length;
}

bool IsTrimmed(char c) { return c == ' ' || c == '.'; }

}  // namespace

std::string SafeFileName(std::string_view raw, size_t maxBytes, std::string_view fallback) {
  std::string name;
  size_t i = 0;
  while (i < raw.size()) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    size_t take = 1;
    std::string_view piece = "_";
    if (c < 0x80) {
      if (IsPlainAllowed(c)) piece = raw.substr(i, 1);
    } else if (const size_t length = Utf8SequenceLength(raw.substr(i)); length != 0) {
      take = length;
      piece = raw.substr(i, length);
    }
    if (name.empty() && piece.size() == 1 && IsTrimmed(piece[0])) {
      i += take;
      continue;  // no hidden names, no "." or ".."
    }
    if (name.size() + piece.size() > maxBytes) break;
    name += piece;
    i += take;
  }
  while (!name.empty() && IsTrimmed(name.back())) name.pop_back();
  if (name.empty()) name = fallback.substr(0, maxBytes);
  return name;
}

}  // namespace capturo
