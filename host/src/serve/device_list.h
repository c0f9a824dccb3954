// The devices `dvrview serve` opens: read from its configuration file or
// added on the page. A device is its address, its account and the channels
// to show; its password stays in the host and is never sent to the page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/src/jobs/device_login.h"

namespace dvrview {

struct ServedDevice {
  DeviceLogin login;
  std::vector<int> channels;  // 0 the device's default view, 1..16 its channels
};

// "1-4", "1,3,5", "0" or a mix ("1-2,7"): the channels named, in order,
// without repeats. HostError for anything else.
std::vector<int> ParseChannels(std::string_view text);

// The configuration file: any number of sections
//
//   [device]
//   address = 127.0.0.1:8080
//   user = admin
//   password = secret          (or: password-file = /path/to/a/file)
//   channels = 1-4
//
// with # comments and blank lines. A file that holds a password must not be
// readable by other users: it is refused then, as ssh refuses such keys.
// HostError names the file and line of anything wrong.
std::vector<ServedDevice> ReadDeviceList(const std::filesystem::path& file);

}  // namespace dvrview
