// Arbitrary bytes as a recording the engine plays: the data file's header,
// the walk over its frame records, their payloads, the index records, and
// the track a player builds of it, with two offsets taken from the input as
// an open request's start and end. Every read must stay within the input,
// every record found must lie whole inside it, in order.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/src/media/recording_reader.h"
#include "engine/src/media/recording_source.h"
#include "engine/src/playback/recording_track.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dvrengine;
  if (size < 8) return 0;
  uint32_t offsets[2];
  std::memcpy(offsets, data, sizeof offsets);
  const std::span<const uint8_t> file(data + 8, size - 8);

  MemorySource source(file);
  ReadDataHeader(source);
  std::vector<FrameEntry> frames;
  const ScanResult scan = ScanFrames(source, DVR_RECORDING_HEADER_SIZE, frames, 4096);
  Require(scan.nextOffset <= std::max<uint64_t>(file.size(), DVR_RECORDING_HEADER_SIZE));
  uint64_t next = DVR_RECORDING_HEADER_SIZE;
  std::vector<uint8_t> payload;
  for (const FrameEntry& frame : frames) {
    Require(frame.offset == next);
    next = frame.offset + DVR_MEDIA_FRAME_HEADER_SIZE + frame.payloadLength;
    Require(next <= file.size());
    Require(ReadPayload(source, frame, payload) != PayloadRead::kReadError);
  }
  for (const DvrIndexRecord& record : ReadIndexRecords(source, 4096)) Require(record.time.wMonth <= 12);

  RecordingTrack track;
  track.AddPart("fuzz.qiv", std::make_unique<MemorySource>(file));
  track.Refresh();
  for (size_t v = 0; v < track.VideoCount(); ++v) Require(track.Video(v).entry.kind == DVR_MEDIA_KIND_VIDEO);
  for (uint32_t offset : offsets) {
    if (std::optional<size_t> video = track.VideoAtOffset(0, offset)) Require(*video < track.VideoCount());
  }
  return 0;
}
