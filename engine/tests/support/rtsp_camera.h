// An H.264 RTSP camera on 127.0.0.1 for tests: rtsp/rtsp_camera.py (GStreamer's
// RTSP server) run by Debian's own Python, stopped by the destructor.
#pragma once

#include <sys/types.h>

#include <string>

namespace dvrengine::testing {

class RtspCamera {
 public:
  explicit RtspCamera(const std::string& size = "320x240");
  ~RtspCamera();
  RtspCamera(const RtspCamera&) = delete;
  RtspCamera& operator=(const RtspCamera&) = delete;

  // The stream's URL; empty when the camera could not start.
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  int stdinFd_ = -1;
  std::string url_;
};

}  // namespace dvrengine::testing
