// Decoded pictures of a track's video frames, in whatever order a player asks
// for them. A picture that stands alone (MJPEG, or an H.264 key frame) is
// decoded by itself; any other is decoded from the last key frame before it,
// or on from the picture decoded last when no key frame lies between. Going
// backward through H.264, the pictures decoded on the way from a key frame
// are kept, so that each group of pictures is decoded once and handed out in
// reverse.
//
// One thread only (the player's).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/src/media/video_decoder.h"
#include "engine/src/playback/player_stats.h"
#include "engine/src/playback/recording_track.h"

namespace dvrengine {

class PictureDecoder {
 public:
  // Pictures kept going backward: a group of pictures of H.264 at 25 a
  // second and a key frame every two seconds, of 704 x 576, is 30 MB.
  static constexpr size_t kMostKept = 50;

  enum class Outcome {
    kPicture,    // picture() is the frame's picture
    kNoPicture,  // the frame did not decode (it is skipped)
    kCorrupt,    // a record's payload does not match its checksum
    kReadError,  // a record could not be read
  };

  PictureDecoder(const RecordingTrack& track, PlayerStats& stats) : track_(track), stats_(stats) {}

  // false when the track's video codec has no decoder here.
  bool Open(uint8_t codec);
  bool IsOpen() const { return decoder_.IsOpen(); }
  Outcome Decode(size_t video, bool backward);
  const AVFrame* picture() const { return picture_; }
  // Forgets the decoder's place (frames were left out).
  void Forget();
  // True when every picture decodes on its own (MJPEG).
  bool StandsAlone() const { return decoder_.IntraOnly(); }
  // The latest key frame at or before video; nothing when there is none.
  std::optional<size_t> KeyFrameAtOrBefore(size_t video) const;

 private:
  // Sends one frame's payload and takes its picture (kept when keep).
  Outcome Feed(size_t video, bool keep);

  const RecordingTrack& track_;
  PlayerStats& stats_;
  VideoDecoder decoder_;
  uint8_t codec_ = 0;
  PacketHandle packet_{av_packet_alloc()};
  std::vector<uint8_t> payload_;
  std::optional<size_t> decoded_;           // the frame the decoder's state follows
  std::map<size_t, FrameHandle> kept_;      // pictures kept going backward
  const AVFrame* picture_ = nullptr;
};

}  // namespace dvrengine
