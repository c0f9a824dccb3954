// Logging in and out through the live library.
#include "host/src/core/live_sessions.h"

#include <algorithm>
#include <cstring>

#include "dvr/engine.h"
#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Logs sessions in and out through the live library and keeps a list of those that are in. Login
// fills the library's login block, turns a refusal into a HostError and adds the session to the
// list; Run, called with the number Login gave, connects it to the picture board. Logout takes it
// off the list, and the destructor does so for whatever is left.
void CopyField(char (&field)[DVR_LOGIN_TEXT_SIZE], const std::string& text, const char* what) {
  // A text of exactly the field's size is refused too, since the closing NUL needs a byte.
  if (text.size() >= sizeof field) {
    throw HostError(std::string("the ") + what + " is longer than " + std::to_string(sizeof field - 1) + " bytes");
  }
  std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace

std::string LoginFailure(int result, const LoginRequest& request) {
  const std::string device = request.device.text();
  switch (result) {
    case DVR_ENGINE_UNREACHABLE: return "cannot reach " + device + " (no answer within the time-outs)";
    case -1: return "the live library is out of memory";
    case DVR_ENGINE_REFUSED: return device + " refused the user name or password";
    case DVR_ENGINE_BAD_ANSWER: return device + " does not answer as a device does";
    case DVR_ENGINE_NO_CHANNEL: return device + " has no channel " + std::to_string(request.channel);
    default: return "the login to " + device + " failed (" + std::to_string(result) + ")";
  }
}

LiveSessions::LiveSessions(const OnwatchApi& onwatch, HWND window, PictureBoard& pictures)
    : onwatch_(onwatch), window_(window), pictures_(pictures) {}

// Ends because Logout erases the entry it is given; the newest session goes first.
LiveSessions::~LiveSessions() {
  while (!sessions_.empty()) Logout(sessions_.back().number);
}

SessionInfo LiveSessions::Login(const LoginRequest& request) {
  if (request.channel < 0 || request.channel > 16) throw HostError("channels are 0..16");
  DvrLoginParams login{};
  CopyField(login.address, request.device.host, "device address");
  CopyField(login.userName, request.user, "user name");
  CopyField(login.password, request.password, "password");
  login.httpPort = static_cast<uint16_t>(request.device.port);
  login.connectOption1 = static_cast<uint8_t>(request.channel);
  login.recordingMode = static_cast<uint8_t>(request.recording);
  login.statusOnly = request.statusOnly ? 1 : 0;
  int audioNow = 0;
  const int result = onwatch_.Login(0, window_, &login, &audioNow, 0xFFFF);
  // Done before the result is looked at, because both checks below can throw.
  std::memset(login.password, 0, sizeof login.password);
  // A result of 0 with a full list gets its own message; otherwise LoginFailure words it.
  if (result == 0 && sessions_.size() >= PictureBoard::kSessions) throw HostError("all 16 sessions are in use");
  if (result <= 0) throw HostError(LoginFailure(result, request));

  SessionInfo info;
  info.number = result;
  info.channel = request.channel;
  info.statusOnly = request.statusOnly;
  DvrConnectBlock kept{};
  // When the details cannot be had, the login still counts and these fields stay 0.
  if (onwatch_.GetLoginGetParams(static_cast<unsigned char>(result), &kept) == 1) {
    info.deviceType = kept.deviceType;
    info.channelCount = kept.channelCount;
    info.width = kept.videoWidth;
    info.height = kept.videoHeight;
    pictures_.SetPixelFormat(result, kept.pixelFormat);
  }
  pictures_.Reset(result);
  sessions_.push_back(info);
  return info;
}

void LiveSessions::Run(int session) {
  // The library is handed the address of this entry, so it must stay in place while the session
  // runs. Sessions count from 1, which is why the array has one entry more than kSessions.
  callbacks_[session] = {&PictureBoard::DisplayCallback, pictures_.UserFor(session)};
  onwatch_.StartRun(static_cast<unsigned char>(session), &callbacks_[session], nullptr);
}

void LiveSessions::Logout(int session) {
  onwatch_.Logout(static_cast<unsigned char>(session));
  std::erase_if(sessions_, [&](const SessionInfo& info) { return info.number == session; });
}

}  // namespace dvrview
