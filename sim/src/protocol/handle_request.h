// The device's answer to one request: authentication, the access level of the
// user's group, the page or stream asked for, the admin path. A function of
// the request and the device state only, so that tests and the fuzz target
// call it without sockets; the HTTP server calls exactly this.
#pragma once

#include "sim/src/device/device.h"
#include "sim/src/protocol/request.h"

namespace dvrsim {

Answer HandleRequest(Device& device, const Request& request);

}  // namespace dvrsim
