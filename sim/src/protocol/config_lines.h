// The configuration as the device lists it: its stored settings followed by
// the lines it makes from its presets, cruise sequences and accounts.
#pragma once

#include <functional>
#include <string_view>

#include "sim/src/device/device_state.h"

namespace dvrsim {

// Calls `line` with every configuration line the category names ("*" all,
// "X.*" those under X, a bare name that key and those under it), in the
// order the device lists them. False when the category names none.
bool ForEachConfigurationLine(const DeviceState& state, std::string_view category,
                              const std::function<void(std::string_view key, std::string_view value)>& line);

}  // namespace dvrsim
