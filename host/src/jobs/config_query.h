// Reading a device's configuration or state by query code: the codes by
// number and name, and the read itself into named values.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/jobs/device_login.h"
#include "host/src/report/fields.h"

namespace dvrview {

struct QueryCodeName {
  unsigned code;
  const char* name;
  const char* what;
};

// Every query code of the live library, in code order.
const std::vector<QueryCodeName>& QueryCodeNames();

// The code a person named, by number or name ("all" is 1).
std::optional<unsigned> FindQueryCode(std::string_view text);

struct QueryContext {
  const DeviceLogin* login = nullptr;  // for the codes that ask the device afresh
  int sequence = 1;                    // the cruise sequence of code 24
  int channels = 0;                    // the device's channel count
  bool summary = false;                // code 1: the short summary only
};

// Reads code through session and names what it holds. HostError when the
// device does not answer it or the code is unknown.
Fields ReadConfig(Host& host, int session, unsigned code, const QueryContext& context);

}  // namespace dvrview
