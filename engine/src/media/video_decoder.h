// A picture decoder for one stream: compressed packets in, frames out.
#pragma once

#include "engine/src/media/ffmpeg_handles.h"

namespace dvrengine {

class VideoDecoder {
 public:
  // false when the codec has no decoder here.
  bool Open(const AVCodecParameters& parameters);
  // A decoder for the pictures of a recording, which carry everything they
  // need in band (H.264 parameter sets before each key frame): each picture
  // comes out as soon as its packet went in, in the order sent.
  bool OpenForRecording(AVCodecID codec);
  bool IsOpen() const { return context_ != nullptr; }
  // True when every picture decodes on its own (no reference chain).
  bool IntraOnly() const { return intraOnly_; }
  // Hands a packet to the decoder; false when it does not take it.
  bool Send(const AVPacket& packet);
  // The next finished picture, valid until the next call; null when none.
  const AVFrame* Receive();
  // Forgets pictures under way (after packets were left out).
  void Flush();

 private:
  bool OpenWith(const AVCodecParameters& parameters, int flags);

  CodecContextHandle context_;
  FrameHandle frame_;
  bool intraOnly_ = false;
};

}  // namespace dvrengine
