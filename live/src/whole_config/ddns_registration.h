// Registration of a device's new DDNS host name or password with the DDNS
// registration server of the "orvane" service, ahead of a whole-configuration
// write that changes them.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

enum class DdnsRegistration {
  kNotNeeded,   // the write changes no registration
  kRegistered,  // the server answered
  kFailed,      // no account, no server set, or no answer
};

// True when the write selects a registration.
bool NeedsDdnsRegistration(const DvrConfigAllRecord& record);
// True when every text a registration reads ends inside its field.
bool DdnsTextsComplete(const DvrNetworkConfig& network);

// Registers if the write needs it. The server's answer is not examined.
DdnsRegistration RegisterWithDdns(const DeviceWriter& writer, const DvrConfigAllRecord& record);

}  // namespace onwatch
