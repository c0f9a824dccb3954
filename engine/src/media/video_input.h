// A live picture stream opened with libavformat: the device's MJPEG stream over
// HTTP, or a camera's stream at a URL the host gave (rtsp:// over TCP, http://).
#pragma once

#include <functional>
#include <string>

#include "engine/src/media/ffmpeg_handles.h"

namespace dvrengine {

struct VideoSource {
  std::string url;
  std::string authorization;  // an Authorization header value for http://, or empty
  bool deviceStream = false;  // the device's own multipart JPEG stream
  long stallMs = 5000;        // the longest silence before a read fails
};

class VideoInput {
 public:
  VideoInput() = default;
  ~VideoInput();
  VideoInput(const VideoInput&) = delete;
  VideoInput& operator=(const VideoInput&) = delete;

  // interrupt is asked often while libavformat waits; true makes the wait end.
  // false when the stream cannot be opened or holds no picture stream.
  bool Open(const VideoSource& source, std::function<bool()> interrupt);
  // The next packet of the picture stream: 0, or a negative FFmpeg error (the
  // stream ended, failed or was interrupted).
  int ReadVideoPacket(AVPacket* packet);
  const AVCodecParameters* parameters() const;

 private:
  static int Interrupt(void* self);
  AVFormatContext* context_ = nullptr;
  int videoIndex_ = -1;
  std::function<bool()> interrupt_;
};

}  // namespace dvrengine
