// CRC-32 over libavutil's table-driven implementation.
#include "engine/src/util/crc32.h"

extern "C" {
#include <libavutil/crc.h>
}

namespace dvrengine {

uint32_t Crc32(std::span<const uint8_t> bytes) {
  // libavutil's reflected IEEE table with the usual pre- and post-inversion
  // is the zlib checksum.
  static const AVCRC* const table = av_crc_get_table(AV_CRC_32_IEEE_LE);
  return ~av_crc(table, 0xFFFFFFFFu, bytes.data(), bytes.size());
}

}  // namespace dvrengine
