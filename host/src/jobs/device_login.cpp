// Logging in to channels and reporting it.
#include "host/src/jobs/device_login.h"

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Builds login requests from a DeviceLogin, hands them to the host's sessions and reports each
// session that comes back. LoginChannels and LoginForEvents both go through RequestFor, then
// Login, then ReportLogin, so a login is reported only once Login has returned. The password goes
// into the request but not into the report's text or fields. FirstPictureSession works later, on
// the sessions the host already holds.
LoginRequest RequestFor(const DeviceLogin& login, int channel, RecordingMode recording) {
  LoginRequest request;
  request.device = login.device;
  request.user = login.user;
  request.password = login.password;
  request.channel = channel;
  request.recording = recording;
  return request;
}

void ReportLogin(Reporter& reporter, const DeviceLogin& login, const SessionInfo& info) {
  std::string text = "login: session " + std::to_string(info.number) + " to " + login.device.text() + " as " +
                     login.user;
  JsonObject fields;
  fields.Add("session", info.number).Add("device", login.device.text()).Add("user", login.user);
  // An event session is reported without channel, device type or picture size. The statusOnly
  // field is added in this branch alone, so a reader of the fields must take its absence as false.
  if (info.statusOnly) {
    text += ", event notices only";
    fields.Add("statusOnly", true);
  } else {
    text += ", channel " + std::to_string(info.channel) + " (device type " + std::to_string(info.deviceType) + ", " +
            std::to_string(info.channelCount) + (info.channelCount == 1 ? " channel, " : " channels, ") +
            std::to_string(info.width) + "x" + std::to_string(info.height) + ")";
    fields.Add("channel", info.channel)
        .Add("deviceType", info.deviceType)
        .Add("channels", info.channelCount)
        .Add("width", info.width)
        .Add("height", info.height);
  }
  reporter.Say("login", text, fields);
}

}  // namespace

std::vector<SessionInfo> LoginChannels(Host& host, Reporter& reporter, const DeviceLogin& login,
                                       const std::vector<int>& channels, RecordingMode recording,
                                       bool showPictures) {
  std::vector<SessionInfo> sessions;
  for (int channel : channels) {
    const SessionInfo info = host.sessions().Login(RequestFor(login, channel, recording));
    ReportLogin(reporter, login, info);
    // Run comes after the report, so the login is announced before its pictures are started.
    if (showPictures) host.sessions().Run(info.number);
    sessions.push_back(info);
  }
  return sessions;
}

SessionInfo LoginForEvents(Host& host, Reporter& reporter, const DeviceLogin& login) {
  LoginRequest request = RequestFor(login, 0, RecordingMode::kNever);
  // Has to be set before Login; FirstPictureSession skips sessions by this same mark.
  request.statusOnly = true;
  const SessionInfo info = host.sessions().Login(request);
  ReportLogin(reporter, login, info);
  return info;
}

const SessionInfo& FirstPictureSession(Host& host) {
  for (const SessionInfo& session : host.sessions().sessions()) {
    if (!session.statusOnly) return session;
  }
  throw HostError("no session shows pictures");
}

}  // namespace dvrview
