// The state file: what users wrote to the device (settings, accounts, clock,
// PTZ presets and tours, serial bytes), kept across restarts. Written whole
// to a temporary file and renamed over the old one, so that a crash leaves
// either the old state or the new one.
#pragma once

#include <string>
#include <string_view>

#include "sim/src/device/device_state.h"

namespace dvrsim {

std::string StateText(const DeviceState& state);
// Applies a state text over a device made from its profile; settings the
// profile does not have are ignored. False, with a reason, for a text that
// is not a state text.
bool ApplyStateText(std::string_view text, DeviceState& state, std::string& error);

bool SaveStateFile(const std::string& path, const DeviceState& state, std::string& error);
// A missing file is no error: the device starts from its profile.
bool LoadStateFile(const std::string& path, DeviceState& state, std::string& error);

}  // namespace dvrsim
