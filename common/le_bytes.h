// Readers of the little-endian fields of the recording files.
#pragma once

#include <cstdint>

#include "dvr/types.h"

namespace dvr {

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// A SYSTEMTIME stored as eight 16-bit fields in declaration order.
inline SYSTEMTIME LoadSystemTime(const uint8_t* p) {
  return SYSTEMTIME{LoadLe16(p),      LoadLe16(p + 2),  LoadLe16(p + 4),  LoadLe16(p + 6),
                    LoadLe16(p + 8),  LoadLe16(p + 10), LoadLe16(p + 12), LoadLe16(p + 14)};
}

}  // namespace dvr
