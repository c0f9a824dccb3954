// Percent-encoding of the bytes a URL cannot carry on the wire.
#include "engine/src/util/wire_url.h"

#include <cctype>
#include <string_view>

namespace dvrengine {

namespace {

// Makes text fit for a request line in two strengths: EncodeForWire takes a whole URL and leaves
// its separators and existing encodings alone, EncodeQueryValue takes one value and leaves nothing
// in it that could act as a separator. A value encoded first passes through EncodeForWire
// unchanged, as its "%XX" groups are kept.
bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool NeedsEncoding(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return true;
  return std::string_view("\"<>\\^`{|}#").find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr char kHex[] = "0123456789ABCDEF";

void AppendEncoded(std::string& out, unsigned char c) {
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

}  // namespace

std::string EncodeQueryValue(std::string_view value) {
  std::string out;
  // One byte becomes three at most, so the string does not grow again.
  out.reserve(value.size() * 3);
  for (char ch : value) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letterOrDigit || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      AppendEncoded(out, c);
    }
  }
  return out;
}

std::string EncodeForWire(std::string_view url) {
  std::string out;
  out.reserve(url.size() + 16);
  for (size_t i = 0; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    // The length check comes first, so a "%" in the last two places is never read past: "100%"
    // becomes "100%25".
    const bool keptPercent = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
    if ((c == '%' && !keptPercent) || NeedsEncoding(c)) {
      AppendEncoded(out, c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace dvrengine
