// Building frame records.
#include "engine/src/media/frame_record.h"

#include <cstring>

#include "engine/src/util/crc32.h"

namespace dvrengine {

// Lays out a record in record_ as header, prefix and payload, and returns a view that holds until
// the next Build. The body goes in first because the header carries its checksum. The header is
// copied as raw bytes, so its size in memory must match the format's.
static_assert(sizeof(DvrMediaFrameHeader) == DVR_MEDIA_FRAME_HEADER_SIZE);

std::span<const uint8_t> FrameRecordBuilder::Build(const FrameFacts& facts, std::span<const uint8_t> prefix,
                                                   std::span<const uint8_t> payload) {
  const size_t length = prefix.size() + payload.size();
  // The prefix counts towards the limit too. A refusal comes before record_ is touched.
  if (length == 0 || length > DVR_MEDIA_FRAME_MAX_PAYLOAD) return {};
  record_.resize(sizeof(DvrMediaFrameHeader) + length);
  uint8_t* body = record_.data() + sizeof(DvrMediaFrameHeader);
  if (!prefix.empty()) std::memcpy(body, prefix.data(), prefix.size());
  std::memcpy(body + prefix.size(), payload.data(), payload.size());

  DvrMediaFrameHeader header{};
  header.magic = DVR_MEDIA_FRAME_MAGIC;
  header.kind = facts.kind;
  header.codec = facts.codec;
  header.flags = facts.keyFrame ? DVR_MEDIA_FLAG_KEY_FRAME : 0;
  header.headerSize = DVR_MEDIA_FRAME_HEADER_SIZE;
  header.stampMs = facts.stampMs;
  header.payloadLength = static_cast<uint32_t>(length);
  // Covers prefix and payload as one run of bytes, without the header.
  header.payloadCrc32 = Crc32(std::span<const uint8_t>(body, length));
  header.channel = facts.channel;
  // The format is little-endian, as this machine is.
  std::memcpy(record_.data(), &header, sizeof header);
  return record_;
}

}  // namespace dvrengine
