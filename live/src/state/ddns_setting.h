// The base URL of the DDNS registration server: a setting whose default comes
// from the build and which a host may change (LiveSetDdnsServer).
#pragma once

#include <string>

namespace onwatch {

// Ends in "/"; empty when DDNS requests are off.
std::string DdnsServerBase();
// nullptr restores the build's default.
void SetDdnsServerBase(const char* baseUrl);

}  // namespace onwatch
