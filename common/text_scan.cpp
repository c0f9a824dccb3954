// ASCII case folding and scanf-like number readers.
#include "common/text_scan.h"

#include <algorithm>
#include <limits>

namespace dvr {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The white space of the C locale, as isspace sees it.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = FoldAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

void TextScanner::SkipSpaces() {
  while (!rest_.empty() && IsSpace(rest_.front())) rest_.remove_prefix(1);
}

bool TextScanner::Literal(char c) {
  if (rest_.empty() || rest_.front() != c) return false;
  rest_.remove_prefix(1);
  return true;
}

bool TextScanner::SignAfterSpaces() {
  SkipSpaces();
  if (Literal('-')) return true;
  Literal('+');
  return false;
}

std::optional<int> TextScanner::Decimal() {
  const bool negative = SignAfterSpaces();
  // Accumulate the magnitude in 64 bits and stop growing it once it is past
  // any int, so that long digit strings cannot overflow.
  constexpr int64_t kCap = int64_t{std::numeric_limits<int>::max()} + 1;
  int64_t magnitude = 0;
  size_t digits = 0;
  while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
    magnitude = std::min(kCap, magnitude * 10 + (rest_[digits] - '0'));
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  rest_.remove_prefix(digits);
  const int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<uint32_t> TextScanner::Hex() {
  const bool negative = SignAfterSpaces();
  // "0x" is part of the number only when a hex digit follows it; otherwise the
  // "0" alone is the number.
  if (rest_.size() >= 3 && rest_[0] == '0' && FoldAscii(rest_[1]) == 'x' && HexDigitValue(rest_[2]) >= 0) {
    rest_.remove_prefix(2);
  }
  uint64_t value = 0;
  size_t digits = 0;
  while (digits < rest_.size() && HexDigitValue(rest_[digits]) >= 0) {
    value = std::min<uint64_t>(uint64_t{1} << 32, value * 16 + HexDigitValue(rest_[digits]));
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  rest_.remove_prefix(digits);
  const uint32_t result = value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                       : static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - result) : result;
}

}  // namespace dvr
