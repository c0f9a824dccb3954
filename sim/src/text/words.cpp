/*
 * Independent helpers without shared state that compare, check and convert protocol text. The
 * parsers report bad input as an empty optional and do not throw for it.
 */
#include "sim/src/text/words.h"

#include <charconv>

namespace dvrsim {

namespace {
// Only ASCII letters change, whatever the locale; other bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::optional<int64_t> ParseInt(std::string_view text) {
  // from_chars accepts a minus sign but no plus sign, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping early counts as failure, so "12x" is refused, as are an empty text and a number too
  // large for 64 bits.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<int> ParseIntIn(std::string_view text, int low, int high) {
  std::optional<int64_t> value = ParseInt(text);
  // The range is checked on the 64-bit value, before narrowing: 4294967296 is refused for [0, 10]
  // instead of turning into 0.
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

bool IsLineSafe(std::string_view text) {
  for (char c : text) {
    // As an unsigned value, a byte from 0x80 up is no control byte and passes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) return std::nullopt;
    // Old bits that shift out at the top have already been written as bytes.
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // "TWE=" loses its padding; T and W make 12 bits and yield "M" with 4 left, then E makes 10
      // and yields "a". The last 2 bits are dropped.
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

}  // namespace dvrsim
