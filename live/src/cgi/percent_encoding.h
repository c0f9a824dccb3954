// Text values in request queries are percent-encoded (RFC 3986: unreserved
// characters as they are, every other byte as %XX), so that no value can add
// or change a query item.
#pragma once

#include <string>
#include <string_view>

namespace onwatch {

void AppendPercentEncoded(std::string& out, std::string_view text);
std::string PercentEncode(std::string_view text);

}  // namespace onwatch
