// SendPtzCommand and SendDvrCommand: a command number from the host, delivered
// by the route the device type calls for (the engine's camera command, a
// device control, or the device write the command needs).
#pragma once

#include <cstdint>

#include "dvr/onwatch.h"

namespace onwatch {

class LibraryState;

int SendPtzCommand(LibraryState& state, uint8_t session, int channel, uint8_t command, uint8_t speed,
                   const DvrPtzPoint* point);
int SendDvrCommand(LibraryState& state, uint8_t session, int command, const int* value);

}  // namespace onwatch
