// Small text helpers shared by the parsers of device and engine texts: ASCII
// case folding and the number readers that mirror the C library's "%d" and
// "%x" conversions, without their undefined behaviour on overflow.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dvr {

// Compares ASCII letters without regard to case; other bytes compare exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

// A cursor over a text that reads it the way a scanf format reads its input:
// each step consumes what it matched and fails (returning nothing or false)
// when the text does not fit, leaving the cursor where the failure happened.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : rest_(text) {}

  // "%d": optional white space, an optional sign and at least one decimal
  // digit. Values beyond the range of int are clamped to it.
  std::optional<int> Decimal();
  // "%x": optional white space, an optional sign, an optional "0x"/"0X" and at
  // least one hexadecimal digit. Values beyond 32 bits saturate to all ones.
  std::optional<uint32_t> Hex();
  // A literal byte of the format: must be the very next byte.
  bool Literal(char c);
  // White space in a format: skips any amount of it, including none.
  void SkipSpaces();

  std::string_view Rest() const { return rest_; }

 private:
  // Consumes white space, then a sign; true when the value is negated.
  bool SignAfterSpaces();

  std::string_view rest_;
};

}  // namespace dvr
