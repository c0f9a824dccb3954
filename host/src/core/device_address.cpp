// Reading ADDRESS:PORT.
#include "host/src/core/device_address.h"

#include <charconv>

#include "dvr/login_params.h"

namespace dvrview {

// Splits the text at its last colon, checks host and port in turn and gives nullopt at the first
// rule broken. A colon left in the host is refused, so "::1:80" fails.
std::optional<DeviceAddress> ParseDeviceAddress(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view host = text.substr(0, colon), port = text.substr(colon + 1);
  if (host.size() >= DVR_LOGIN_TEXT_SIZE) return std::nullopt;
  for (char c : host) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/' || c == ':') return std::nullopt;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // from_chars stops at the first character that is no digit, so "80x" is caught by comparing end.
  if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535) return std::nullopt;
  return DeviceAddress{std::string(host), number};
}

}  // namespace dvrview
