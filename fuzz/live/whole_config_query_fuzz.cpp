// Whole-configuration write requests built from records of arbitrary bytes:
// the first byte gives the channel count and whether the DDNS items are left
// out; the rest fills the record (zeros after the input). Whatever the record
// holds, the request is the write's path followed by items whose values carry
// no separator of their own, at most one item for each field.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "live/src/whole_config/whole_config_query.h"

namespace {

// What may appear in a built request: the keywords' letters and digits, the
// separators, percent escapes, and the characters of numbers.
bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '%' || c == '&' || c == '=' || c == ',' || c == '/' || c == '?';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto record = std::make_unique<DvrConfigAllRecord>();
  std::memcpy(record.get(), data + 1, std::min(size - 1, sizeof(DvrConfigAllRecord)));
  const int channels = data[0] % 18;
  const bool leaveOutDdns = (data[0] & 0x80) != 0;
  std::optional<onwatch::WholeConfigQuery> query = onwatch::BuildWholeConfigQuery(*record, channels, leaveOutDdns);
  if (!query) return 0;
  const std::string& path = query->path;
  static constexpr std::string_view kStart = "user/Config.cgi?action=set";
  if (path.compare(0, kStart.size(), kStart) != 0) std::abort();
  size_t items = 0;
  for (char c : path) {
    if (!Allowed(c)) std::abort();
    if (c == '&') ++items;
  }
  // 125 items outside the channels (each timer line counted), three per channel.
  if (items > 125 + 3 * 16) std::abort();
  if (leaveOutDdns && path.find("DNSUpdate.Password=") != std::string::npos) std::abort();
  return 0;
}
