// Who to log in to and as whom: what every subcommand that talks to a
// device is given. The password is kept here and in the login block only;
// nothing prints it.
#pragma once

#include <string>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/report/reporter.h"

namespace dvrview {

struct DeviceLogin {
  DeviceAddress device;
  std::string user;
  std::string password;
};

// Logs in to each channel (0 the default view) and, with showPictures,
// starts its pictures, telling the person about each login. HostError on
// the first refusal.
std::vector<SessionInfo> LoginChannels(Host& host, Reporter& reporter, const DeviceLogin& login,
                                       const std::vector<int>& channels, RecordingMode recording,
                                       bool showPictures = true);

// Logs in the session that carries the device's event notices.
SessionInfo LoginForEvents(Host& host, Reporter& reporter, const DeviceLogin& login);

// The first session of the host that shows pictures; HostError when none.
const SessionInfo& FirstPictureSession(Host& host);

}  // namespace dvrview
