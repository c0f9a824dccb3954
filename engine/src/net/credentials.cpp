// Splitting credentials texts and writing HTTP Basic authorization.
#include "engine/src/net/credentials.h"

namespace dvrengine {

// Cuts a credentials text into user and password, and builds the Basic header value from the two.
// Only the first colon separates, so "a:b:c" gives user "a" and password "b:c", and a password may
// itself hold colons.
Credentials SplitCredentials(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
}

std::string BasicAuthorization(const Credentials& credentials) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = credentials.user + ":" + credentials.password;
  std::string out = "Basic ";
  size_t i = 0;
  // Written as i + 2 < size because size() is unsigned: with a one-byte text, size - 2 would wrap
  // round.
  for (; i + 2 < plain.size(); i += 3) {
    // The casts keep bytes from 0x80 up from being sign-extended over the other bytes of v.
    const unsigned v = (static_cast<unsigned char>(plain[i]) << 16) | (static_cast<unsigned char>(plain[i + 1]) << 8) |
                       static_cast<unsigned char>(plain[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes remain: ":" gives "Og==", "a:" gives "YTo=".
  if (i < plain.size()) {
    unsigned v = static_cast<unsigned char>(plain[i]) << 16;
    if (i + 1 < plain.size()) v |= static_cast<unsigned char>(plain[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < plain.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace dvrengine
