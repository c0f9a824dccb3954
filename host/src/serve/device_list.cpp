// Reading the devices of the configuration file.
#include "host/src/serve/device_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>

#include "host/src/core/host_error.h"

namespace dvrview {

namespace {

// Turns the text of the configuration file into the list of devices to serve. ReadDeviceList walks
// the file line by line: a section line starts a device with defaults, and each KEY = VALUE line
// after it changes the newest device. Channel lists go through ParseChannels, which relies on
// ChannelNumber for each number. Errors raised for a single value get the file and line put in
// front on their way out. The checks that need the whole file, a missing address and the file's
// own permissions, come after the last line.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

int ChannelNumber(std::string_view text, std::string_view whole) {
  int number = -1;
  // from_chars skips no spaces and takes no plus sign, and the end check refuses leftovers: "3x"
  // stops at the x, and in "1-2-3" the part after the first dash, "2-3", stops at the second.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0 || number > 16) {
    throw HostError("'" + std::string(whole) + "' is not a list of channels 0..16 (like 1-4 or 1,3)");
  }
  return number;
}

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  // An empty file fails here too, as getline then reads nothing; a first line that is merely empty
  // gives an empty password.
  if (!in || !std::getline(in, line)) throw HostError("cannot read a password from " + file.string());
  // Only a carriage return is dropped. Spaces around the password stay, unlike those of a password
  // written in the configuration file, which is trimmed.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void RefuseReadableByOthers(const std::filesystem::path& file) {
  struct stat about {};
  // One permission bit for group or others is enough to refuse, so mode 640 fails as well as 644.
  // A file stat cannot find passes; for a password file, FirstLine then reports it.
  if (stat(file.c_str(), &about) == 0 && (about.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw HostError(file.string() + " holds a password but other users can read it (chmod 600 it)");
  }
}

}  // namespace

std::vector<int> ParseChannels(std::string_view text) {
  std::vector<int> channels;
  std::string_view rest = Trimmed(text);
  if (rest.empty()) throw HostError("no channels given");
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = Trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t dash = item.find('-');
    const int first = ChannelNumber(Trimmed(item.substr(0, dash)), text);
    // A single number is a range of one: "7" gives first = last = 7. The whole text goes along
    // only so that the error can quote it.
    const int last = dash == std::string_view::npos ? first : ChannelNumber(Trimmed(item.substr(dash + 1)), text);
    if (last < first) throw HostError("'" + std::string(text) + "' has a range that runs backwards");
    for (int channel = first; channel <= last; ++channel) {
      // The first mention decides the place: "3,1-4" gives 3, 1, 2, 4.
      if (std::find(channels.begin(), channels.end(), channel) == channels.end()) channels.push_back(channel);
    }
  }
  return channels;
}

std::vector<ServedDevice> ReadDeviceList(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw HostError("cannot read " + file.string());
  std::vector<ServedDevice> devices;
  // Runs parallel to devices, one entry pushed with each section.
  std::vector<bool> hasAddress;
  bool holdsPassword = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file.string() + ":" + std::to_string(number) + ": ";
    const std::string_view text = Trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text == "[device]") {
      devices.push_back({});
      devices.back().login.user = "admin";
      devices.back().channels = {1};
      hasAddress.push_back(false);
      continue;
    }
    // The first equals sign splits the line, so a value may hold more of them: a password "a=b"
    // stays whole.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) throw HostError(where + "expected [device] or KEY = VALUE");
    if (devices.empty()) throw HostError(where + "a setting before the first [device]");
    const std::string_view key = Trimmed(text.substr(0, equals)), value = Trimmed(text.substr(equals + 1));
    ServedDevice& device = devices.back();
    try {
      if (key == "address") {
        const std::optional<DeviceAddress> address = ParseDeviceAddress(value);
        if (!address) throw HostError("'" + std::string(value) + "' is not ADDRESS:PORT");
        device.login.device = *address;
        hasAddress.back() = true;
      } else if (key == "user") {
        device.login.user = std::string(value);
      } else if (key == "password") {
        device.login.password = std::string(value);
        holdsPassword = true;
      } else if (key == "password-file") {
        // A relative path is taken from the configuration file's folder, not the working
        // directory; an absolute one replaces that folder.
        const std::filesystem::path passwordFile = std::filesystem::absolute(file).parent_path() / std::string(value);
        RefuseReadableByOthers(passwordFile);
        device.login.password = FirstLine(passwordFile);
      } else if (key == "channels") {
        device.channels = ParseChannels(value);
      } else {
        throw HostError("no setting '" + std::string(key) + "' (address, user, password, password-file, channels)");
      }
    } catch (const HostError& error) {
      throw HostError(where + error.what());
    }
  }
  for (size_t i = 0; i < devices.size(); ++i) {
    // Checked only now because the address may stand anywhere in its section. Devices are counted
    // from 1 in the message.
    if (!hasAddress[i]) throw HostError(file.string() + ": device " + std::to_string(i + 1) + " has no address");
  }
  // A file that merely names password files holds no secret itself and may stay readable.
  if (holdsPassword) RefuseReadableByOthers(file);
  return devices;
}

}  // namespace dvrview
