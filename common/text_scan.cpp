// The scanf-like text scanner and the readers built on it.
#include "common/text_scan.h"

#include <algorithm>
#include <limits>

#include "common/ascii.h"

namespace dvr {
namespace {

// Reads numbers, words and fields from the front of a string view. Each successful step of
// TextScanner removes what it consumed from rest_, so the order of calls is the order of the text.
// Int and Hex remember where they began and return there when no digit follows. The free functions
// at the end work on a scanner of their own, so they do not move the caller's cursor.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = ToLowerAscii(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads comma-separated hex numbers until the span is full or a step fails, and returns how many
// were stored. Elements past that count are left untouched.
template <typename T>
size_t ReadHex(std::string_view text, std::span<T> values) {
  TextScanner scanner(text);
  size_t count = 0;
  while (count < values.size()) {
    if (count > 0 && !scanner.Literal(",")) break;
    uint32_t value = 0;
    if (!scanner.Hex(value)) break;
    // The cast keeps only the low bits that fit T, so 0x1ff stored as a byte becomes 0xFF.
    values[count++] = static_cast<T>(value);
  }
  return count;
}

}  // namespace

void TextScanner::SkipSpaces() {
  while (!rest_.empty() && IsScanSpace(rest_.front())) rest_.remove_prefix(1);
}

bool TextScanner::Literal(std::string_view text) {
  if (!rest_.starts_with(text)) return false;
  rest_.remove_prefix(text.size());
  return true;
}

// Returns true only for a minus sign. It consumes spaces and sign even if no number follows, so
// callers must save rest_ first.
bool TextScanner::SignAfterSpaces() {
  SkipSpaces();
  if (Literal("-")) return true;
  Literal("+");
  return false;
}

bool TextScanner::Int(int32_t& value) {
  const std::string_view start = rest_;
  const bool negative = SignAfterSpaces();
  // Accumulate the magnitude in 64 bits and stop growing it once it is past
  // any int32_t, so that long digit strings cannot overflow.
  constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  size_t digits = 0;
  while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') {
    magnitude = std::min(kCap, magnitude * 10 + (rest_[digits] - '0'));
    ++digits;
  }
  if (digits == 0) {
    rest_ = start;
    return false;
  }
  rest_.remove_prefix(digits);
  const int64_t signedValue = negative ? -magnitude : magnitude;
  // The cap of 2147483648 is exactly the minimum once negated; without a minus sign it is one too
  // large and is clamped to the maximum.
  value = static_cast<int32_t>(
      std::clamp<int64_t>(signedValue, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  return true;
}

bool TextScanner::Hex(uint32_t& value) {
  const std::string_view start = rest_;
  const bool negative = SignAfterSpaces();
  // The prefix is dropped only when a hex digit follows it; otherwise the 0 is itself the number.
  if (rest_.size() >= 3 && rest_[0] == '0' && ToLowerAscii(rest_[1]) == 'x' && HexDigitValue(rest_[2]) >= 0) {
    rest_.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  size_t digits = 0;
  while (digits < rest_.size() && HexDigitValue(rest_[digits]) >= 0) {
    // The cap of 2^32 is one past the largest result, so the next multiplication by 16 still fits
    // easily in 64 bits.
    magnitude = std::min<uint64_t>(uint64_t{1} << 32, magnitude * 16 + static_cast<uint64_t>(HexDigitValue(rest_[digits])));
    ++digits;
  }
  if (digits == 0) {
    rest_ = start;
    return false;
  }
  rest_.remove_prefix(digits);
  const uint32_t result = static_cast<uint32_t>(std::min<uint64_t>(magnitude, std::numeric_limits<uint32_t>::max()));
  // The sign is applied after saturation, so a negative number whose magnitude is too large gives
  // 1.
  value = negative ? static_cast<uint32_t>(0u - result) : result;
  return true;
}

bool TextScanner::Word(std::string_view& word) {
  SkipSpaces();
  size_t length = 0;
  while (length < rest_.size() && !IsScanSpace(rest_[length])) ++length;
  if (length == 0) return false;
  word = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}

// Takes the text up to stop, or all of it if stop does not occur. The stop character stays unread,
// and an empty field counts as a failure.
bool TextScanner::Until(char stop, std::string_view& text) {
  const size_t length = std::min(rest_.find(stop), rest_.size());
  if (length == 0) return false;
  text = rest_.substr(0, length);
  rest_.remove_prefix(length);
  return true;
}

bool TextScanner::Rest(std::string_view& text) { return Until('\n', text); }

bool TextScanner::AnyChar() {
  if (rest_.empty()) return false;
  rest_.remove_prefix(1);
  return true;
}

// The scanner is passed by value, so the caller can try several names from the same position. The
// value is a view into the scanned text and is valid only as long as that text.
bool TextAfter(TextScanner scanner, std::string_view name, std::string_view& value) {
  return scanner.Literal(name) && scanner.Rest(value);
}

bool IntAfter(TextScanner scanner, std::string_view name, int32_t& value) {
  return scanner.Literal(name) && scanner.Int(value);
}

// Gives 0 both for a text without a leading number and for the number 0.
int32_t LeadingInt(std::string_view text) {
  int32_t value = 0;
  TextScanner scanner(text);
  return scanner.Int(value) ? value : 0;
}

size_t ReadHexList(std::string_view text, std::span<int32_t> values) { return ReadHex(text, values); }
size_t ReadHexBytes(std::string_view text, std::span<uint8_t> values) { return ReadHex(text, values); }

}  // namespace dvr
