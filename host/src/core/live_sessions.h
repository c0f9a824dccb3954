// The host's live sessions: logins with a clear reason when one fails,
// pictures started into the picture board, and logouts of every session the
// host logged in when it ends.
#pragma once

#include <string>
#include <vector>

#include "host/src/core/device_address.h"
#include "host/src/core/loaded_modules.h"
#include "host/src/core/picture_board.h"

namespace dvrview {

// How the recorder treats a session's pictures (the login block's recording mode).
enum class RecordingMode : uint8_t {
  kFromLogin = 0,  // recorded from the first key frame after login
  kManual = 1,     // recorded between CapturoStartRecording and CapturoStopRecording
  kNever = 2,
};

struct LoginRequest {
  DeviceAddress device;
  std::string user;
  std::string password;
  int channel = 0;       // 0 the device's default view, 1..16 one channel
  bool statusOnly = false;  // a session that carries only the device's event notices
  RecordingMode recording = RecordingMode::kManual;
};

// What the host knows of one of its sessions.
struct SessionInfo {
  int number = 0;   // 1..16
  int channel = 0;
  bool statusOnly = false;
  int deviceType = 0;
  int channelCount = 0;
  int width = 0;   // as the device reported at connect
  int height = 0;
};

class LiveSessions {
 public:
  LiveSessions(const OnwatchApi& onwatch, HWND window, PictureBoard& pictures);
  ~LiveSessions();  // logs out every session still in
  LiveSessions(const LiveSessions&) = delete;
  LiveSessions& operator=(const LiveSessions&) = delete;

  // Logs in; HostError says why the device or the library refused.
  SessionInfo Login(const LoginRequest& request);
  // Starts the session's pictures into the picture board.
  void Run(int session);
  void Logout(int session);

  const std::vector<SessionInfo>& sessions() const { return sessions_; }

 private:
  const OnwatchApi& onwatch_;
  HWND window_;
  PictureBoard& pictures_;
  std::vector<SessionInfo> sessions_;
  DvrCallbackPair callbacks_[PictureBoard::kSessions + 1] = {};  // kept while the session runs
};

// Why Login refused, in words (result 0 or below).
std::string LoginFailure(int result, const LoginRequest& request);

}  // namespace dvrview
