// Reading the recording media format (dvr/recording_media.h): the data file's
// header, the chain of frame records after it, one record's payload, and the
// index records. Every read stays within what the source holds; damage is a
// result, never a crash, and nothing here waits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dvr/recording_media.h"
#include "engine/src/media/recording_source.h"

namespace dvrengine {

// One whole frame record of a data file.
struct FrameEntry {
  uint64_t offset = 0;         // of its header in the data file
  uint32_t stampMs = 0;
  uint32_t payloadLength = 0;
  uint32_t payloadCrc = 0;
  uint8_t kind = 0;            // DVR_MEDIA_KIND_...
  uint8_t codec = 0;           // DVR_MEDIA_CODEC_...
  bool keyFrame = false;
};

// The header of a data file; nothing when the source holds fewer than its 80
// bytes, the magic is wrong or the start time is no valid time.
std::optional<DvrRecordingHeader> ReadDataHeader(RecordingSource& source);

// How a walk over the frame records ended.
enum class ScanEnd {
  kWhole,      // at the end of the source, on a record boundary
  kTorn,       // the last record is not all there yet (a file being written, or cut)
  kDamaged,    // a record header that no writer of the format writes
  kReadError,  // the source could not be read
  kFull,       // the walk stopped at its limit of records
};

struct ScanResult {
  ScanEnd end = ScanEnd::kWhole;
  uint64_t nextOffset = 0;  // where the walk stopped: the next record's place, or the damage
};

// Appends the whole records from offset on to frames, at most maxFrames in all.
ScanResult ScanFrames(RecordingSource& source, uint64_t offset, std::vector<FrameEntry>& frames, size_t maxFrames);

enum class PayloadRead { kOk, kReadError, kCorrupt };

// The payload of a record into out (resized to it); kCorrupt when it does not
// match its checksum, kReadError when it is not all there.
PayloadRead ReadPayload(RecordingSource& source, const FrameEntry& frame, std::vector<uint8_t>& out);

// The index records in order, up to a partial record or the first whose time
// is no valid time; at most maxRecords.
std::vector<DvrIndexRecord> ReadIndexRecords(RecordingSource& source, size_t maxRecords);

}  // namespace dvrengine
