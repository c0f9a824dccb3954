// A play slot's file made ready to play: its track read as far as it is on
// disk, checked, and the range its open request names found in it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/src/playback/open_params.h"
#include "engine/src/playback/play_range.h"
#include "engine/src/playback/recording_track.h"

namespace dvrengine {

struct PreparedFile {
  std::unique_ptr<RecordingTrack> track;
  PlayRange range;
  uint8_t codec = 0;       // DVR_MEDIA_CODEC_... of the pictures
  bool truncated = false;  // the file ends before the last stamp its header names
};

// Nothing when the file cannot be played: it cannot be opened, it is no
// recording (header), it holds no picture (unless it is still being
// recorded), or an offset is not where a frame record begins.
std::optional<PreparedFile> PrepareFile(const OpenParams& params);

// The data file's index: its path with the extension replaced by ".idx".
std::string IndexPathOf(const std::string& dataPath);

}  // namespace dvrengine
