// Reading values out of a line of a device answer with the conversions the
// device protocol is written in (those of scanf: %d, %x, %s, %[^c], %*c),
// bounded by the line and never by a terminator.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace onwatch {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  // Exactly text here (no white space is skipped).
  bool Literal(std::string_view text);
  // White space, then a signed decimal integer (clamped to 32 bits).
  bool Int(int32_t& value);
  // White space, then a hexadecimal number with an optional 0x prefix.
  bool Hex(uint32_t& value);
  // White space, then one word (at least one character that is not white space).
  bool Word(std::string_view& word);
  // At least one character up to stop (not included).
  bool Until(char stop, std::string_view& text);
  // At least one character: the rest of the line.
  bool Rest(std::string_view& text);
  // Exactly one character.
  bool AnyChar();
  // Zero or more white-space characters (a blank in a scanf format).
  void SkipSpaces();

  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};

bool IsScanSpace(char c);

// From the scanner's position: name, then the rest of the line (at least one
// character) / a decimal integer. The scanner is a copy: each test starts at
// the same place.
bool TextAfter(Scanner scanner, std::string_view name, std::string_view& value);
bool IntAfter(Scanner scanner, std::string_view name, int32_t& value);

// The integer an atoi-style read gives: leading white space, sign, digits; 0
// when there are none.
int32_t LeadingInt(std::string_view text);

// Reads up to values.size() hexadecimal numbers separated by "," into values;
// returns how many were read (the rest of values is left as it was).
size_t ReadHexList(std::string_view text, std::span<int32_t> values);
size_t ReadHexBytes(std::string_view text, std::span<uint8_t> values);

}  // namespace onwatch
