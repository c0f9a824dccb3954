// Reading values out of a device or engine text the way a scanf format reads
// its input (%d, %x, %s, %[^c], %*c and literal bytes), bounded by the text and
// never by a terminator, and without scanf's undefined behaviour on overflow.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dvr {

// The white space of the C locale, as isspace sees it.
constexpr bool IsScanSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A cursor over a text: each step consumes what it matched, or fails
// (returning false, its output untouched) when the text does not fit. A number
// that fails leaves the cursor where it was; every caller stops scanning at
// the first failure.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : rest_(text) {}

  // Exactly text here (no white space is skipped).
  bool Literal(std::string_view text);
  // "%d": white space, an optional sign and at least one decimal digit.
  // Values beyond the range of int32_t are clamped to it.
  bool Int(int32_t& value);
  // "%x": white space, an optional sign, an optional "0x"/"0X" (only when a
  // hexadecimal digit follows it) and at least one hexadecimal digit. Values
  // beyond 32 bits saturate to all ones; a minus sign negates modulo 2^32.
  bool Hex(uint32_t& value);
  // "%s": white space, then one word (at least one byte that is not white space).
  bool Word(std::string_view& word);
  // "%[^c]": at least one byte up to stop (not included) or the end.
  bool Until(char stop, std::string_view& text);
  // At least one byte: the rest of the line.
  bool Rest(std::string_view& text);
  // "%*c": exactly one byte.
  bool AnyChar();
  // A blank in a format: any amount of white space, including none.
  void SkipSpaces();

  std::string_view rest() const { return rest_; }

 private:
  // Consumes white space, then a sign; true when the value is negated.
  bool SignAfterSpaces();

  std::string_view rest_;
};

// From the scanner's position: name, then the rest of the line (at least one
// byte) / a decimal integer. The scanner is a copy: each test starts at the
// same place.
bool TextAfter(TextScanner scanner, std::string_view name, std::string_view& value);
bool IntAfter(TextScanner scanner, std::string_view name, int32_t& value);

// The integer an atoi-style read gives: leading white space, sign, digits; 0
// when there are none.
int32_t LeadingInt(std::string_view text);

// Reads up to values.size() hexadecimal numbers separated by "," into values;
// returns how many were read (the rest of values is left as it was).
size_t ReadHexList(std::string_view text, std::span<int32_t> values);
size_t ReadHexBytes(std::string_view text, std::span<uint8_t> values);

}  // namespace dvr
