// The recording media format, read record by record.
#include "engine/src/media/recording_reader.h"

#include <algorithm>
#include <cstring>

#include "engine/src/util/crc32.h"
#include "engine/src/util/device_time.h"

namespace dvrengine {

namespace {

// Reads recording data through a RecordingSource: a fixed header, then a chain of frame records in
// which each payload length gives the place of the next header. ScanFrames lists records without
// reading their payloads; ReadPayload later fetches one by its entry and compares checksums.
// Nothing is kept between calls, so a caller continues from the nextOffset of the last scan.
// Structs are filled straight from the source's bytes, so their sizes must match the format.
static_assert(sizeof(DvrRecordingHeader) == DVR_RECORDING_HEADER_SIZE);
static_assert(sizeof(DvrMediaFrameHeader) == DVR_MEDIA_FRAME_HEADER_SIZE);
static_assert(sizeof(DvrIndexRecord) == 36);

// The kinds and codecs a writer of the format puts together.
bool KnownMedia(uint8_t kind, uint8_t codec) {
  if (kind == DVR_MEDIA_KIND_VIDEO) return codec == DVR_MEDIA_CODEC_MJPEG || codec == DVR_MEDIA_CODEC_H264;
  if (kind == DVR_MEDIA_KIND_AUDIO) return codec == DVR_MEDIA_CODEC_MULAW;
  return false;
}

// The upper bound on the length also limits the buffer ReadPayload allocates for an entry that
// ScanFrames made.
bool PlausibleHeader(const DvrMediaFrameHeader& h) {
  return h.magic == DVR_MEDIA_FRAME_MAGIC && h.headerSize == DVR_MEDIA_FRAME_HEADER_SIZE && KnownMedia(h.kind, h.codec) &&
         h.payloadLength > 0 && h.payloadLength <= DVR_MEDIA_FRAME_MAX_PAYLOAD;
}

}  // namespace

std::optional<DvrRecordingHeader> ReadDataHeader(RecordingSource& source) {
  DvrRecordingHeader header{};
  std::optional<size_t> got = source.ReadAt(0, {reinterpret_cast<uint8_t*>(&header), sizeof header});
  if (!got || *got != sizeof header) return std::nullopt;
  if (std::memcmp(header.magic, DVR_RECORDING_MAGIC, DVR_RECORDING_MAGIC_SIZE) != 0) return std::nullopt;
  if (!IsValidDeviceTime(header.startTime)) return std::nullopt;
  return header;
}

ScanResult ScanFrames(RecordingSource& source, uint64_t offset, std::vector<FrameEntry>& frames, size_t maxFrames) {
  // Taken once, so bytes appended during the walk wait for the next scan.
  const std::optional<uint64_t> size = source.Size();
  if (!size) return {ScanEnd::kReadError, offset};
  while (offset < *size) {
    // Entries already in frames count too.
    if (frames.size() >= maxFrames) return {ScanEnd::kFull, offset};
    if (*size - offset < sizeof(DvrMediaFrameHeader)) return {ScanEnd::kTorn, offset};
    DvrMediaFrameHeader header{};
    std::optional<size_t> got = source.ReadAt(offset, {reinterpret_cast<uint8_t*>(&header), sizeof header});
    if (!got) return {ScanEnd::kReadError, offset};
    if (*got != sizeof header) return {ScanEnd::kTorn, offset};
    if (!PlausibleHeader(header)) return {ScanEnd::kDamaged, offset};
    const uint64_t end = offset + sizeof header + header.payloadLength;
    // nextOffset stays at the header of the unfinished record, so a later scan from there picks it
    // up once it is complete.
    if (end > *size) return {ScanEnd::kTorn, offset};
    frames.push_back({offset, header.stampMs, header.payloadLength, header.payloadCrc32, header.kind, header.codec,
                      (header.flags & DVR_MEDIA_FLAG_KEY_FRAME) != 0});
    offset = end;
  }
  return {ScanEnd::kWhole, offset};
}

PayloadRead ReadPayload(RecordingSource& source, const FrameEntry& frame, std::vector<uint8_t>& out) {
  out.resize(frame.payloadLength);
  std::optional<size_t> got = source.ReadAt(frame.offset + sizeof(DvrMediaFrameHeader), out);
  if (!got || *got != out.size()) return PayloadRead::kReadError;
  // out keeps the bytes even when the checksum differs; only kOk means they match.
  return Crc32(out) == frame.payloadCrc ? PayloadRead::kOk : PayloadRead::kCorrupt;
}

std::vector<DvrIndexRecord> ReadIndexRecords(RecordingSource& source, size_t maxRecords) {
  std::vector<DvrIndexRecord> records;
  const std::optional<uint64_t> size = source.Size();
  if (!size) return records;
  // The division drops a partial record at the end: 100 bytes hold two records of 36. The minimum
  // is taken in 64 bits, before the cast.
  const size_t count = static_cast<size_t>(std::min<uint64_t>(*size / sizeof(DvrIndexRecord), maxRecords));
  std::vector<DvrIndexRecord> all(count);
  std::optional<size_t> got = source.ReadAt(0, {reinterpret_cast<uint8_t*>(all.data()), count * sizeof(DvrIndexRecord)});
  if (!got) return records;
  // The read may bring less than Size() promised, so only records that arrived whole are looked
  // at.
  const size_t whole = *got / sizeof(DvrIndexRecord);
  for (size_t i = 0; i < whole && IsValidDeviceTime(all[i].time); ++i) records.push_back(all[i]);
  return records;
}

}  // namespace dvrengine
