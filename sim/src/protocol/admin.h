// The admin path (/admin/...): not a device feature but the simulator's own
// controls, with their own credentials and JSON answers, through which tests
// and the demo provoke failures and look at what the device holds.
#pragma once

#include "sim/src/device/device.h"
#include "sim/src/protocol/request.h"
#include "sim/src/text/query.h"

namespace dvrsim {

Answer AdminRequest(Device& device, const Request& request, const Target& target);

// The event notice block of an event: "Event=motion\nTime=...\nChannel=0x0001\n".
std::string EventBlock(std::string_view kind, const DeviceTime& time, int channel);

}  // namespace dvrsim
