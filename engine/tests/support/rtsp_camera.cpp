// Running the RTSP test camera.
#include "engine/tests/support/rtsp_camera.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace dvrengine::testing {

// Starts the camera script with pipes on its input and output, and takes the first line it prints
// as the stream's URL. The input pipe stays open for the camera's lifetime and serves as its stop
// signal; the output pipe is closed once the line is read. Any failure leaves the URL empty rather
// than throwing.
RtspCamera::RtspCamera(const std::string& size) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // Debian's GStreamer bindings belong to its own interpreter, not to the first python3 on the PATH.
    execl("/usr/bin/python3", "python3", RTSP_CAMERA_SCRIPT, size.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // With the parent's write end closed, a child that dies early shows up as end of input instead
  // of a 15 second wait.
  close(out[1]);
  stdinFd_ = in[1];
  std::string line;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < until) {
    pollfd readable{out[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char c = 0;
    if (read(out[0], &c, 1) != 1 || c == '\n') break;
    line.push_back(c);
  }
  close(out[0]);
  if (line.rfind("rtsp://", 0) == 0) url_ = line;
}

RtspCamera::~RtspCamera() {
  if (stdinFd_ >= 0) close(stdinFd_);  // the camera ends when its input closes
  if (pid_ <= 0) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      // A camera still running after 5 seconds is killed, and the blocking waitpid then collects
      // it so that no zombie is left.
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace dvrengine::testing
