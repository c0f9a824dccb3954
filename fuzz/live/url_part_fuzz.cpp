// Request paths and keys of arbitrary bytes: the first byte gives the key's
// length, the second where the search starts; then the key, then the path.
#include <cstdint>
#include <string>
#include <string_view>

#include "live/src/cgi/url_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t keyLength = data[0] % 16;
  size_t position = data[1];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (keyLength > rest.size()) keyLength = rest.size();
  std::string_view key = rest.substr(0, keyLength);
  std::string_view path = rest.substr(keyLength);
  for (std::string_view k : {key, std::string_view("cgi"), std::string_view("php"), std::string_view("category")}) {
    std::string part;
    size_t at = position;
    if (onwatch::GetUrlPart(path, k, part, at) == 1 && part.size() >= onwatch::kUrlPartSize) __builtin_trap();
  }
  onwatch::UrlPath(path);
  return 0;
}
