// Escaping control characters.
#include "host/src/report/printable.h"

#include <cstdio>

namespace dvrview {

// Copies text byte by byte and replaces control bytes with hexadecimal escapes, so a newline
// becomes \x0a; backslashes and bytes from 0x80 up pass unchanged, so a second pass alters
// nothing.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace dvrview
