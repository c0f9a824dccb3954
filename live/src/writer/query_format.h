// Request texts written from patterns that read like the protocol's own forms,
// e.g. Format("user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=%d", pan).
//   %d  a signed decimal number
//   %x  a number in lower-case hexadecimal, without prefix (a negative 32-bit
//       number as its 32-bit pattern)
//   %s  a text value, percent-encoded so that it cannot add or change a query
//       item; a text wrapped in Verbatim (text the library generates in the
//       protocol's own syntax, such as serial command bytes) goes in as it is
// Every other character of the pattern is a fixed keyword or separator and is
// copied as it is. A pattern whose codes do not match its values is a
// programming error: std::logic_error.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace onwatch {

struct Verbatim {
  std::string_view text;
};

class FormatValue {
 public:
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatValue(T number) : kind_(kNumber), number_(static_cast<int64_t>(number)) {}
  FormatValue(std::string_view text) : kind_(kText), text_(text) {}
  FormatValue(const char* text) : kind_(kText), text_(text) {}
  FormatValue(const std::string& text) : kind_(kText), text_(text) {}
  FormatValue(Verbatim text) : kind_(kVerbatim), text_(text.text) {}

  void AppendTo(std::string& out, char code) const;

 private:
  enum Kind { kNumber, kText, kVerbatim };
  Kind kind_;
  int64_t number_ = 0;
  std::string_view text_;
};

void AppendFormatted(std::string& out, std::string_view pattern, std::initializer_list<FormatValue> values);

template <typename... Values>
void AppendFormat(std::string& out, std::string_view pattern, const Values&... values) {
  AppendFormatted(out, pattern, {FormatValue(values)...});
}

template <typename... Values>
std::string Format(std::string_view pattern, const Values&... values) {
  std::string out;
  AppendFormatted(out, pattern, {FormatValue(values)...});
  return out;
}

}  // namespace onwatch
