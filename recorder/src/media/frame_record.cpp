// Frame record checks; the checksum is zlib's CRC-32.
#include "recorder/src/media/frame_record.h"

#include <zlib.h>

#include <bit>
#include <cstddef>
#include <cstring>

namespace capturo {

// Validates a frame record by its header and its payload's CRC-32, and rewrites the stamp in
// place. PayloadIntact takes the expected length from the header that ReadFrameHeader copied out,
// so a record cut short or too long fails before the checksum is computed.
static_assert(std::endian::native == std::endian::little, "records are stored in the machine's byte order");
static_assert(sizeof(DvrMediaFrameHeader) == DVR_MEDIA_FRAME_HEADER_SIZE);

std::optional<DvrMediaFrameHeader> ReadFrameHeader(const void* data) {
  if (data == nullptr) return std::nullopt;
  DvrMediaFrameHeader header;
  // Copying the bytes avoids reading 32-bit fields through a pointer that may be unaligned.
  std::memcpy(&header, data, sizeof header);
  if (header.magic != DVR_MEDIA_FRAME_MAGIC || header.headerSize != DVR_MEDIA_FRAME_HEADER_SIZE) return std::nullopt;
  if (header.kind != DVR_MEDIA_KIND_VIDEO && header.kind != DVR_MEDIA_KIND_AUDIO) return std::nullopt;
  if (header.payloadLength > DVR_MEDIA_FRAME_MAX_PAYLOAD) return std::nullopt;
  return header;
}

bool PayloadIntact(std::span<const uint8_t> record) {
  const std::optional<DvrMediaFrameHeader> header = ReadFrameHeader(record.data());
  if (!header || record.size() != RecordSize(*header)) return false;
  const std::span<const uint8_t> payload = record.subspan(DVR_MEDIA_FRAME_HEADER_SIZE);
  const uLong crc = crc32_z(0, payload.data(), payload.size());
  return static_cast<uint32_t>(crc) == header->payloadCrc32;
}

// The checksum covers the payload alone, so a new stamp in the header leaves PayloadIntact's
// answer unchanged.
void StoreStamp(std::span<uint8_t> record, uint32_t stampMs) {
  std::memcpy(record.data() + offsetof(DvrMediaFrameHeader, stampMs), &stampMs, sizeof stampMs);
}

}  // namespace capturo
