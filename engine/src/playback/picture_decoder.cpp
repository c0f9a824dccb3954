// Decoding video frames of a track in any order.
#include "engine/src/playback/picture_decoder.h"

#include <algorithm>

#include "engine/src/util/thread_cpu_clock.h"

namespace dvrengine {

namespace {

// Decodes one asked-for video frame of a track, feeding the decoder whatever frames it needs
// first. Decode picks where to start: a kept picture, the frame after decoded_, or the last key
// frame following a flush. Feed then reads, checks and sends one payload at a time. decoded_ ties
// the calls together, and resetting it makes the next Decode of H.264 start from a key frame.
// picture_ is borrowed from decoder_ or kept_, so it holds at most until the next Decode or
// Forget.
PictureDecoder::Outcome FromRead(PayloadRead read) {
  return read == PayloadRead::kCorrupt ? PictureDecoder::Outcome::kCorrupt : PictureDecoder::Outcome::kReadError;
}

}  // namespace

bool PictureDecoder::Open(uint8_t codec) {
  codec_ = codec;
  const AVCodecID id = codec == DVR_MEDIA_CODEC_H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MJPEG;
  return packet_ && decoder_.OpenForRecording(id);
}

// No flush is needed here: with decoded_ empty, the next Decode that depends on earlier frames
// flushes by itself.
void PictureDecoder::Forget() {
  decoded_.reset();
  kept_.clear();
  picture_ = nullptr;
}

std::optional<size_t> PictureDecoder::KeyFrameAtOrBefore(size_t video) const {
  // The test comes before the decrement, so v runs from video down to 0 without the unsigned index
  // wrapping; video 0 is looked at once.
  for (size_t v = video + 1; v-- > 0;) {
    if (track_.Video(v).entry.keyFrame || decoder_.IntraOnly()) return v;
  }
  return std::nullopt;
}

PictureDecoder::Outcome PictureDecoder::Feed(size_t video, bool keep) {
  const TrackFrame& frame = track_.Video(video);
  PayloadRead read;
  {
    CpuSpan span(stats_.readNs);
    read = ReadPayload(track_.PartSource(frame.part), frame.entry, payload_);
  }
  if (read != PayloadRead::kOk) {
    // The decoder has missed this frame, so later ones cannot be decoded on from it.
    decoded_.reset();
    return FromRead(read);
  }
  CpuSpan span(stats_.decodeNs);
  packet_->data = payload_.data();
  packet_->size = static_cast<int>(payload_.size());
  const bool sent = decoder_.Send(*packet_);
  // The packet merely points into payload_, which the next read may reallocate, so the pointer is
  // dropped once sent.
  packet_->data = nullptr;
  packet_->size = 0;
  decoded_ = video;
  picture_ = sent ? decoder_.Receive() : nullptr;
  if (picture_ == nullptr) return Outcome::kNoPicture;
  PlayerStats::Add(stats_.picturesDecoded);
  if (keep) {
    if (FrameHandle copy{av_frame_clone(picture_)}) kept_[video] = std::move(copy);
  }
  return Outcome::kPicture;
}

PictureDecoder::Outcome PictureDecoder::Decode(size_t video, bool backward) {
  picture_ = nullptr;
  if (!decoder_.IsOpen() || video >= track_.VideoCount()) return Outcome::kNoPicture;
  if (track_.Video(video).entry.codec != codec_) return Outcome::kNoPicture;
  if (decoder_.IntraOnly()) return Feed(video, false);

  // Kept pictures above the one asked for are behind a backward player for good.
  kept_.erase(kept_.upper_bound(video), kept_.end());
  if (auto kept = kept_.find(video); kept != kept_.end()) {
    picture_ = kept->second.get();
    return Outcome::kPicture;
  }
  if (!backward) kept_.clear();

  const std::optional<size_t> key = KeyFrameAtOrBefore(video);
  if (!key) return Outcome::kNoPicture;
  size_t from = *key;
  // Going on is possible only from inside the same group of pictures: with key 50 and decoded_ 57,
  // frame 60 needs just 58 to 60, while frame 55 starts again at 50.
  if (decoded_ && *decoded_ >= *key && *decoded_ < video) {
    from = *decoded_ + 1;
  } else {
    decoder_.Flush();
  }
  // Going backward, the pictures nearest the one asked for are kept: they are
  // the next ones a backward player asks for.
  const size_t keepFrom = video + 1 >= kMostKept ? std::max(from, video + 1 - kMostKept) : from;
  Outcome outcome = Outcome::kNoPicture;
  for (size_t v = from; v <= video; ++v) {
    if (track_.Video(v).entry.codec != codec_) continue;
    outcome = Feed(v, backward && v >= keepFrom && v < video);
    // A frame without a picture does not end the loop, as later ones may still decode; a failed
    // read does.
    if (outcome == Outcome::kCorrupt || outcome == Outcome::kReadError) return outcome;
  }
  return outcome;
}

}  // namespace dvrengine
