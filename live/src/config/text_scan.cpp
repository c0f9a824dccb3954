/*
 * Reads numbers, words and delimited text from the front of a string view without copying. Scanner
 * holds the unread part in rest_, and a successful read removes what it took. A failed read stores
 * nothing, though Int, Hex and Word have by then dropped leading spaces. The text handed out
 * points into the caller's buffer, which must outlive it. The free functions build on Scanner to
 * read a named value, a leading number or a comma-separated hex list.
 */
#include "live/src/config/text_scan.h"

#include <limits>

namespace onwatch {

// Written out rather than taken from isspace, so the answer does not depend on the locale and a
// negative char is no problem.
bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool Scanner::Literal(std::string_view text) {
  if (!rest_.starts_with(text)) return false;
  rest_.remove_prefix(text.size());
  return true;
}

void Scanner::SkipSpaces() {
  while (!rest_.empty() && IsScanSpace(rest_.front())) rest_.remove_prefix(1);
}

bool Scanner::Int(int32_t& value) {
  SkipSpaces();
  size_t i = 0;
  bool negative = false;
  if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) negative = rest_[i++] == '-';
  size_t digitsStart = i;
  int64_t magnitude = 0;
  // 2147483648, the size of the smallest int32_t, which is one more than the largest.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  while (i < rest_.size() && rest_[i] >= '0' && rest_[i] <= '9') {
    // Past the limit, digits are consumed but no longer added, so magnitude cannot overflow.
    // "99999999999" is read whole and clamped to 2147483647.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (rest_[i] - '0');
    ++i;
  }
  if (i == digitsStart) return false;
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max()) signedValue = std::numeric_limits<int32_t>::max();
  if (signedValue < std::numeric_limits<int32_t>::min()) signedValue = std::numeric_limits<int32_t>::min();
  value = static_cast<int32_t>(signedValue);
  rest_.remove_prefix(i);
  return true;
}

bool Scanner::Hex(uint32_t& value) {
  SkipSpaces();
  size_t i = 0;
  bool negative = false;
  if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) negative = rest_[i++] == '-';
  // The prefix is skipped just when a hex digit follows it: "0xg" reads as 0 and leaves "xg".
  if (i + 2 < rest_.size() && rest_[i] == '0' && (rest_[i + 1] == 'x' || rest_[i + 1] == 'X') &&
      HexDigit(rest_[i + 2]) >= 0) {
    i += 2;
  }
  size_t digitsStart = i;
  uint64_t v = 0;
  while (i < rest_.size() && HexDigit(rest_[i]) >= 0) {
    if (v <= std::numeric_limits<uint32_t>::max()) v = v * 16 + static_cast<uint64_t>(HexDigit(rest_[i]));
    ++i;
  }
  if (i == digitsStart) return false;
  if (v > std::numeric_limits<uint32_t>::max()) v = std::numeric_limits<uint32_t>::max();
  // A minus sign wraps around, so "-1" gives 0xFFFFFFFF, which ReadHexList then stores as -1.
  value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  rest_.remove_prefix(i);
  return true;
}

bool Scanner::Word(std::string_view& word) {
  SkipSpaces();
  size_t i = 0;
  while (i < rest_.size() && !IsScanSpace(rest_[i])) ++i;
  if (i == 0) return false;
  word = rest_.substr(0, i);
  rest_.remove_prefix(i);
  return true;
}

bool Scanner::Until(char stop, std::string_view& text) {
  // The stop character stays unread, so callers pass it with AnyChar. Without one the whole rest
  // is taken; empty text counts as failure.
  size_t i = rest_.find(stop);
  if (i == std::string_view::npos) i = rest_.size();
  if (i == 0) return false;
  text = rest_.substr(0, i);
  rest_.remove_prefix(i);
  return true;
}

bool Scanner::Rest(std::string_view& text) { return Until('\n', text); }

bool Scanner::AnyChar() {
  if (rest_.empty()) return false;
  rest_.remove_prefix(1);
  return true;
}

// The scanner is a copy, so the caller's position does not move and several names can be tried in
// turn.
bool TextAfter(Scanner scanner, std::string_view name, std::string_view& value) {
  return scanner.Literal(name) && scanner.Rest(value);
}

bool IntAfter(Scanner scanner, std::string_view name, int32_t& value) {
  return scanner.Literal(name) && scanner.Int(value);
}

int32_t LeadingInt(std::string_view text) {
  int32_t value = 0;
  Scanner scanner(text);
  return scanner.Int(value) ? value : 0;
}

namespace {
template <typename T>
size_t ReadHex(std::string_view text, std::span<T> values) {
  Scanner scanner(text);
  size_t count = 0;
  while (count < values.size()) {
    // The comma must follow the number directly, but spaces may follow the comma: "1, 2" gives two
    // values, "1 ,2" gives one.
    if (count > 0 && !scanner.Literal(",")) break;
    uint32_t v = 0;
    if (!scanner.Hex(v)) break;
    // For bytes the cast keeps the low 8 bits, so "1FF" is stored as 0xFF.
    values[count++] = static_cast<T>(v);
  }
  return count;
}
}  // namespace

size_t ReadHexList(std::string_view text, std::span<int32_t> values) { return ReadHex(text, values); }
size_t ReadHexBytes(std::string_view text, std::span<uint8_t> values) { return ReadHex(text, values); }

}  // namespace onwatch
