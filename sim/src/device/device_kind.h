// What a device type is: camera or DVR, its model identifier, and the number
// of channels a DVR type has.
#pragma once

#include <cstdint>
#include <string_view>

namespace dvrsim {

enum class DeviceKind { kCamera, kDvr };

// The device types the viewer treats as IP cameras and as DVRs.
bool IsCameraType(int type);
bool IsDvrType(int type);

// The model identifier devices of this type report, from the model table the
// viewer shares; empty for a type without a row.
std::string_view ModelIdentifierOf(int type);

}  // namespace dvrsim
