// Reading a track's parts as they are on disk.
#include "engine/src/playback/recording_track.h"

#include <algorithm>

#include "engine/src/util/device_time.h"

namespace dvrengine {

// Joins the records of one or more parts into a single list that only grows. Refresh walks from
// the first open part and has ReadPart scan on from the offset where that part's last scan
// stopped; new records go to the end of frames_, and video_ holds the positions of the pictures in
// it, so indices given out earlier stay valid. Once end_ has left kOpen, Refresh reads nothing
// more.
void RecordingTrack::AddPart(std::string path, std::unique_ptr<RecordingSource> source) {
  Part part;
  part.path = std::move(path);
  part.source = std::move(source);
  parts_.push_back(std::move(part));
}

bool RecordingTrack::Refresh() {
  bool grew = false;
  tornTail_ = false;
  while (end_ == End::kOpen && firstOpenPart_ < parts_.size()) {
    const bool last = firstOpenPart_ + 1 == parts_.size();
    if (!ReadPart(firstOpenPart_, last, grew)) break;
    // The last part stays open and is scanned again by the next Refresh; an earlier one is closed
    // and not read again.
    if (last) break;
    parts_[firstOpenPart_].closed = true;
    ++firstOpenPart_;
  }
  return grew;
}

bool RecordingTrack::ReadPart(size_t index, bool last, bool& grew) {
  Part& part = parts_[index];
  if (!part.source) {
    end_ = End::kReadError;
    return false;
  }
  if (!part.header) {
    part.header = ReadDataHeader(*part.source);
    if (!part.header) {
      // A header still being written is not damage yet; a whole one that is
      // not a recording's is.
      const std::optional<uint64_t> size = part.source->Size();
      // A size that cannot be had counts as damage too, as does a short header once a later part
      // exists.
      if (!last || !size || *size >= DVR_RECORDING_HEADER_SIZE) {
        end_ = End::kDamaged;
        endOffset_ = 0;
      }
      return false;
    }
    part.startMs = DeviceTimeMs(part.header->startTime);
  }
  std::vector<FrameEntry> found;
  // The comparison keeps the unsigned subtraction from wrapping.
  const size_t room = kMaxFrames > frames_.size() ? kMaxFrames - frames_.size() : 0;
  const ScanResult scan = ScanFrames(*part.source, part.scanned, found, room);
  part.scanned = scan.nextOffset;
  for (const FrameEntry& entry : found) {
    // Taken before the push, so it is the position the record gets on the next line.
    if (entry.kind == DVR_MEDIA_KIND_VIDEO) video_.push_back(frames_.size());
    frames_.push_back({entry, static_cast<uint16_t>(index), part.startMs + entry.stampMs});
    part.highestStamp = std::max(part.highestStamp, entry.stampMs);
    grew = true;
  }
  switch (scan.end) {
    case ScanEnd::kWhole:
    case ScanEnd::kFull:
      return true;
    case ScanEnd::kTorn:
      // In an earlier part a cut record does not stop the track: Refresh goes on to the next part.
      tornTail_ = last;
      return true;
    case ScanEnd::kDamaged:
      // Records found before the damage were added above and stay in the track.
      end_ = End::kDamaged;
      endOffset_ = scan.nextOffset;
      return false;
    case ScanEnd::kReadError:
      end_ = End::kReadError;
      endOffset_ = scan.nextOffset;
      return false;
  }
  return false;
}

std::optional<size_t> RecordingTrack::VideoAtOffset(size_t part, uint64_t offset) const {
  auto frame = std::find_if(frames_.begin(), frames_.end(),
                            [&](const TrackFrame& f) { return f.part == part && f.entry.offset == offset; });
  if (frame == frames_.end()) return std::nullopt;
  const size_t position = static_cast<size_t>(frame - frames_.begin());
  // video_ rises, so a binary search will do: with pictures at 0, 3 and 7, a record at position 4
  // gives video frame 2.
  auto video = std::lower_bound(video_.begin(), video_.end(), position);
  if (video == video_.end() || frames_[*video].part != part) return std::nullopt;
  return static_cast<size_t>(video - video_.begin());
}

int64_t RecordingTrack::OriginMs() const { return parts_.empty() || !parts_[0].header ? 0 : parts_[0].startMs; }

}  // namespace dvrengine
