// What a player plays: the frame records of one data file, or of a
// download's parts one after the other, read as far as they are on disk and
// read further while they grow. Frames are kept in file order with their
// device time; video frames are also listed on their own.
//
// One thread only (the player's).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvr/recording_media.h"
#include "engine/src/media/recording_reader.h"
#include "engine/src/media/recording_source.h"

namespace dvrengine {

struct TrackFrame {
  FrameEntry entry;
  uint16_t part = 0;
  int64_t timeMs = 0;  // device time: the part's start time plus the stamp, ms since 1970
};

class RecordingTrack {
 public:
  // More records than any real recording holds (over a day of 25 pictures
  // and 25 sound blocks a second); a file that claims more is read no further.
  static constexpr size_t kMaxFrames = 8'000'000;

  // How the data read so far ends.
  enum class End {
    kOpen,       // at the end of what is there: more may come, or the file ends here
    kDamaged,    // a record that no writer writes, or a part whose header is not a recording's
    kReadError,  // a part could not be read
  };

  // A part to play after those added before; its header is read by the next Refresh.
  void AddPart(std::string path, std::unique_ptr<RecordingSource> source);
  // Reads what the parts hold beyond what was read; true when frames came.
  // Parts before the last are read to their end first.
  bool Refresh();

  size_t PartCount() const { return parts_.size(); }
  const std::string& PartPath(size_t part) const { return parts_[part].path; }
  RecordingSource& PartSource(size_t part) const { return *parts_[part].source; }
  // Nothing until the part's header was read.
  const std::optional<DvrRecordingHeader>& PartHeader(size_t part) const { return parts_[part].header; }
  // The highest stamp of the part's records read so far (0 for none).
  uint32_t PartHighestStamp(size_t part) const { return parts_[part].highestStamp; }
  // True when the last Refresh found the last part's last record cut short.
  bool TornTail() const { return tornTail_; }

  End end() const { return end_; }
  uint64_t endOffset() const { return endOffset_; }  // where the damage or read error is

  const std::vector<TrackFrame>& frames() const { return frames_; }
  size_t VideoCount() const { return video_.size(); }
  const TrackFrame& Video(size_t v) const { return frames_[video_[v]]; }
  // The position in frames() of video frame v.
  size_t FrameOfVideo(size_t v) const { return video_[v]; }
  // The first video frame at or after the record at offset of a part;
  // nothing when no record begins there.
  std::optional<size_t> VideoAtOffset(size_t part, uint64_t offset) const;
  // The device time of stamp 0 of the first part, ms since 1970; 0 before its header.
  int64_t OriginMs() const;

 private:
  struct Part {
    std::string path;
    std::unique_ptr<RecordingSource> source;
    std::optional<DvrRecordingHeader> header;
    int64_t startMs = 0;
    uint64_t scanned = DVR_RECORDING_HEADER_SIZE;  // the next record's offset
    uint32_t highestStamp = 0;
    bool closed = false;  // read to its end: later parts exist
  };

  // Reads one part further; false when the track cannot go on past it.
  bool ReadPart(size_t index, bool last, bool& grew);

  std::vector<Part> parts_;
  size_t firstOpenPart_ = 0;
  std::vector<TrackFrame> frames_;
  std::vector<size_t> video_;
  End end_ = End::kOpen;
  uint64_t endOffset_ = 0;
  bool tornTail_ = false;
};

}  // namespace dvrengine
