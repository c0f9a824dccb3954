// Checking a file and finding its play range.
#include "engine/src/playback/file_open.h"

#include "engine/src/media/recording_reader.h"
#include "engine/src/util/device_time.h"

namespace dvrengine {

namespace {

// Far more index records than a file of the largest track has seconds.
constexpr size_t kMostIndexRecords = 1'000'000;

uint8_t CodecOfStreamKind(uint8_t kind) {
  return kind == DVR_STREAM_KIND_H264 || kind == DVR_STREAM_KIND_H264_AUDIO ? DVR_MEDIA_CODEC_H264
                                                                             : DVR_MEDIA_CODEC_MJPEG;
}

// The last frame of the second the index names for the record at endOffset:
// every picture of that second plays. Without such an index record, the
// picture at endOffset is the last.
size_t LastOfEndSecond(const RecordingTrack& track, const std::string& path, uint32_t endOffset, size_t endVideo) {
  std::unique_ptr<FileSource> index = FileSource::Open(IndexPathOf(path));
  if (!index) return endVideo;
  for (const DvrIndexRecord& record : ReadIndexRecords(*index, kMostIndexRecords)) {
    if (record.offset != endOffset) continue;
    const int64_t secondEndMs = DeviceTimeMs(record.time) + 1000;
    size_t last = endVideo;
    while (last + 1 < track.VideoCount() && track.Video(last + 1).timeMs < secondEndMs) ++last;
    return last;
  }
  return endVideo;
}

}  // namespace

std::string IndexPathOf(const std::string& dataPath) {
  const size_t slash = dataPath.find_last_of('/');
  const size_t dot = dataPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? dataPath.substr(0, dot) : dataPath) + ".idx";
}

std::optional<PreparedFile> PrepareFile(const OpenParams& params) {
  std::unique_ptr<FileSource> source = FileSource::Open(params.path);
  if (!source) return std::nullopt;
  PreparedFile file;
  file.track = std::make_unique<RecordingTrack>();
  RecordingTrack& track = *file.track;
  track.AddPart(params.path, std::move(source));
  track.Refresh();
  // A file being recorded may not have its header or its first picture yet.
  const bool waitForData = params.recording && track.end() == RecordingTrack::End::kOpen;
  const std::optional<DvrRecordingHeader>& header = track.PartHeader(0);
  if (!header && !waitForData) return std::nullopt;
  if (track.VideoCount() == 0 && !waitForData) return std::nullopt;
  file.codec = track.VideoCount() > 0 ? track.Video(0).entry.codec
                                      : CodecOfStreamKind(header ? header->streamKind : DVR_STREAM_KIND_MJPEG);

  if (params.startOffset != 0) {
    const std::optional<size_t> first = track.VideoAtOffset(0, params.startOffset);
    if (!first) return std::nullopt;
    file.range.first = *first;
  }
  if (params.endOffset != 0) {
    const std::optional<size_t> end = track.VideoAtOffset(0, params.endOffset);
    if (!end) return std::nullopt;
    if (*end < file.range.first) {
      file.range.empty = true;
    } else {
      file.range.last = LastOfEndSecond(track, params.path, params.endOffset, *end);
    }
  }
  // A whole file whose records stop short of the last stamp its header
  // names lost its end.
  file.truncated = !params.recording && header && track.end() == RecordingTrack::End::kOpen &&
                   track.PartHighestStamp(0) < header->lastStamp;
  return file;
}

}  // namespace dvrengine
