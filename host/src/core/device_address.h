// A device as a person names it on the command line: ADDRESS:PORT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dvrview {

struct DeviceAddress {
  std::string host;  // a host name or dotted address, as the live library takes it
  int port = 0;

  std::string text() const { return host + ":" + std::to_string(port); }
};

// nullopt unless text is HOST:PORT with a port of 1..65535 and a host that
// fits the login block (at most 31 bytes, no spaces or controls).
std::optional<DeviceAddress> ParseDeviceAddress(std::string_view text);

}  // namespace dvrview
