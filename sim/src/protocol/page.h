// What a CGI page gets to answer one request: the device state (locked), the
// query, who asks, and the means to say that the state changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sim/src/device/device.h"
#include "sim/src/protocol/framing.h"
#include "sim/src/protocol/request.h"
#include "sim/src/text/query.h"

namespace dvrsim {

// The largest PTZ position, point or size a query may give (either sign).
inline constexpr int kWidestPtzValue = 1000000;

struct PageContext {
  Device& device;
  DeviceState& state;
  const Request& request;
  const Query& query;
  std::string user;
  AccessLevel level;
  bool changed = false;  // a write: the state file is written after the answer

  // The query item as an integer within [low, high], or nothing (missing or not a number).
  std::optional<int> Int(std::string_view key, int low, int high) const;
  // The query item as text that may stand in an answer line, or nothing.
  std::optional<std::string_view> Text(std::string_view key, size_t most) const;
  bool Is(std::string_view key, std::string_view value) const;
};

using PageHandler = Answer (*)(PageContext& page);

// The pages, each in its own file.
Answer ConfigPage(PageContext& page);      // user/Config.cgi
Answer PwdGrpPage(PageContext& page);      // supervisor/PwdGrp.cgi
Answer UserInfoPage(PageContext& page);    // guest/UserInfo.cgi
Answer TimePage(PageContext& page);        // supervisor/Time.cgi
Answer LogPage(PageContext& page);         // supervisor/Log.cgi
Answer NetworkBkPage(PageContext& page);   // supervisor/NetworkBk.cgi
Answer PtzPage(PageContext& page);         // user/PTZ.cgi
Answer PresetPage(PageContext& page);      // supervisor/Preset.cgi
Answer CruisePage(PageContext& page);      // supervisor/Cruise.cgi
Answer SerialPage(PageContext& page);      // user/Serial.cgi
Answer ImagePage(PageContext& page);       // user/Image.cgi
Answer FirmwarePage(PageContext& page);    // supervisor/Firmware.cgi
Answer LoginPage(PageContext& page);       // guest/Login.cgi
Answer MachinePage(PageContext& page);     // nobody/Machine.cgi
Answer ConnectPage(PageContext& page);     // user/Connect.cgi
Answer ControlPage(PageContext& page);     // user/Control.cgi
Answer AudioChannelPage(PageContext& page);  // /OPTION:SET_PARAMETER&audio_ch=N

}  // namespace dvrsim
