// The requests under /stream/: which live stream (pictures, sound, events)
// a request opens, or the recording file it fetches.
#pragma once

#include <string>
#include <string_view>

#include "sim/src/device/device.h"
#include "sim/src/protocol/request.h"
#include "sim/src/text/query.h"

namespace dvrsim {

Answer StreamPage(Device& device, DeviceState& state, const std::string& user, AccessLevel level,
                  std::string_view name, const Query& query);

}  // namespace dvrsim
