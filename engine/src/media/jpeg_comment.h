// The device time a JPEG picture carries in its comment segment (marker
// 0xFFFE, text "devtime=YYYY-MM-DD HH:MM:SS.mmm").
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dvr/types.h"

namespace dvrengine {

// Looks through the segments before the picture data; nothing when no
// comment carries a device time. Never reads past bytes.
std::optional<SYSTEMTIME> JpegDeviceTime(std::span<const uint8_t> bytes);

}  // namespace dvrengine
