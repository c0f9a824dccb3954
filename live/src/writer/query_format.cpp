// Formatting the values of write requests.
#include "live/src/writer/query_format.h"

#include <stdexcept>

#include "live/src/cgi/percent_encoding.h"

namespace onwatch {

void FormatValue::AppendTo(std::string& out, char code) const {
  switch (code) {
    case 'd':
      // Leaving the switch by break leads to the throw at the end; a matching code and value
      // return before it.
      if (kind_ != kNumber) break;
      out += std::to_string(number_);
      return;
    case 'x': {
      if (kind_ != kNumber) break;
      static constexpr char kHex[] = "0123456789abcdef";
      // Record fields are 32-bit: a negative one is written as its 32-bit pattern.
      uint64_t value = number_ < 0 && number_ >= INT32_MIN ? static_cast<uint32_t>(number_)
                                                           : static_cast<uint64_t>(number_);
      // Sixteen digits hold any 64-bit value. They are produced lowest first and copied out
      // backwards: 26 gives 'a', then '1', and is written as "1a". The do loop makes 0 come out as
      // "0".
      char digits[16];
      int n = 0;
      do {
        digits[n++] = kHex[value & 15];
        value >>= 4;
      } while (value != 0);
      while (n > 0) out.push_back(digits[--n]);
      return;
    }
    case 's':
      if (kind_ == kText) {
        AppendPercentEncoded(out, text_);
        return;
      }
      if (kind_ == kVerbatim) {
        out.append(text_);
        return;
      }
      break;
    default: break;
  }
  throw std::logic_error("request pattern code does not match its value");
}

void AppendFormatted(std::string& out, std::string_view pattern, std::initializer_list<FormatValue> values) {
  const FormatValue* next = values.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end of the pattern is copied as a plain character. There is no escape for
    // a percent sign elsewhere: "%%" is read as the code '%', which throws.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out.push_back(pattern[i]);
      continue;
    }
    // The increment of i steps over the code letter, so it is not copied as text.
    if (next == values.end()) throw std::logic_error("request pattern has more codes than values");
    (next++)->AppendTo(out, pattern[++i]);
  }
  if (next != values.end()) throw std::logic_error("request pattern has fewer codes than values");
}

}  // namespace onwatch
