// The configuration as the device lists it: its stored settings followed by
// the lines it makes from its accounts, presets and cruise sequences.
#pragma once

#include <vector>

#include "sim/src/device/device_state.h"

namespace dvrsim {

// Every configuration line, in the order the device lists them.
Settings ConfigurationLines(const DeviceState& state);

}  // namespace dvrsim
