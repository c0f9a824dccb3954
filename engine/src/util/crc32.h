// The CRC-32 that frame records carry (the zlib / IEEE 802.3 polynomial).
#pragma once

#include <cstdint>
#include <span>

namespace dvrengine {

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace dvrengine
