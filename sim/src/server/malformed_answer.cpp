/*
 * Spoils finished answer bodies by cutting off their first two lines or padding them to a fixed
 * size.
 */
#include "sim/src/server/malformed_answer.h"

namespace dvrsim {

std::string WithoutStatus(std::string_view body) {
  for (int line = 0; line < 2; ++line) {
    size_t end = body.find('\n');
    // "0\nOK\nA=1\n" becomes "A=1\n"; a body with fewer than two line feeds becomes empty.
    body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
  }
  return std::string(body);
}

std::string HugeBody(std::string_view body) {
  std::string out(body.substr(0, kHugeBodyBytes));
  for (int n = 1; out.size() < kHugeBodyBytes; ++n) {
    out += "Filler.Line" + std::to_string(n) + "=" + std::string(100, 'x') + "\n";
  }
  // The last filler line usually overshoots and is cut here.
  out.resize(kHugeBodyBytes);
  return out;
}

}  // namespace dvrsim
