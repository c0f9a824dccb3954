// A device profile: the facts of one simulated device (its type, channels,
// picture and firmware) and its settings as the device lists them. Profiles
// are text files of key=value lines; "Device." lines are the facts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "sim/src/device/device_kind.h"
#include "sim/src/device/settings.h"

namespace dvrsim {

inline constexpr int kMaxChannels = 16;

struct DeviceFacts {
  int type = 0;
  DeviceKind kind = DeviceKind::kCamera;
  int channels = 1;
  int width = 704;
  int height = 576;
  int rate = 25;                  // pictures a second
  bool audio = true;
  bool ptz = false;               // answers the PTZ, preset and cruise pages
  std::string value = "0,0,0,0";  // the device value text, four hexadecimal numbers
  std::string recordingName;
  std::string firmware = "1.0.0";
  std::string name = "dvrsim";    // the name discovery answers with
  int cameraKind = 0;             // of the device's own camera
  int ptzAddress = 0;
};

struct Profile {
  DeviceFacts facts;
  Settings settings;
};

// Reads a profile's text; on failure says why in error.
std::optional<Profile> ParseProfile(std::string_view text, std::string& error);

// The text of the profile checked in for a device type, or nothing.
std::optional<std::string_view> BuiltInProfile(int type);
// The types that have one, in order.
std::array<int, 5> BuiltInProfileTypes();

}  // namespace dvrsim
