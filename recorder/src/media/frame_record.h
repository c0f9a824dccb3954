// Checks of one frame record of the recording media format: its header, which
// tells how long the record is, and its payload checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dvr/recording_media.h"

namespace capturo {

// The header of the record that starts at data, copied out (data need not be
// aligned). Nothing when magic, header size, kind or payload length is wrong.
std::optional<DvrMediaFrameHeader> ReadFrameHeader(const void* data);

// Bytes of a whole record with this header.
constexpr size_t RecordSize(const DvrMediaFrameHeader& header) {
  return DVR_MEDIA_FRAME_HEADER_SIZE + static_cast<size_t>(header.payloadLength);
}

// True when record (header and payload) is whole and its payload matches the
// header's checksum.
bool PayloadIntact(std::span<const uint8_t> record);

// Replaces the stamp in the header at the start of record.
void StoreStamp(std::span<uint8_t> record, uint32_t stampMs);

inline bool IsKeyVideo(const DvrMediaFrameHeader& header) {
  return header.kind == DVR_MEDIA_KIND_VIDEO && (header.flags & DVR_MEDIA_FLAG_KEY_FRAME) != 0;
}

}  // namespace capturo
