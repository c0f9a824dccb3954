// URLs as they go on the wire: the library hands over request URLs with raw
// spaces (serial data, times) that a request line cannot carry.
#pragma once

#include <string>
#include <string_view>

namespace dvrengine {

// Percent-encodes every byte that may not appear in a URL as sent: controls,
// space, bytes above 126, and " < > \ ^ ` { | } #. A "%" followed by two
// hexadecimal digits is an encoding already and is kept; any other "%"
// becomes "%25". Everything else, the separators included, stays as it is.
std::string EncodeForWire(std::string_view url);

// A value to go into a query item as itself: every byte but letters, digits
// and "-._~" is percent-encoded, so that no "&", "=" or "#" in it can add
// items or end the query.
std::string EncodeQueryValue(std::string_view value);

}  // namespace dvrengine
