/*
 * Reads a profile line by line into facts and settings. "Device." keys go through ApplyFact, which
 * checks each value, and other keys go to the settings as they are. The first bad line ends the
 * reading with its number in error, and nothing of the partly filled profile is returned.
 */
#include "sim/src/device/profile.h"

#include <charconv>

#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

bool ReadSize(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  std::optional<int> w = ParseIntIn(text.substr(0, x), 16, 4096);
  std::optional<int> h = ParseIntIn(text.substr(x + 1), 16, 4096);
  // Both sides must be multiples of 16: 704x576 passes, 640x360 does not, since 360 leaves 8. The
  // outputs are written only once both are right.
  if (!w || !h || *w % 16 != 0 || *h % 16 != 0) return false;
  width = *w;
  height = *h;
  return true;
}

// Applies one "Device." fact; false when its value is not one the fact takes.
bool ApplyFact(std::string_view name, std::string_view value, DeviceFacts& facts) {
  // The field keeps its earlier value when the text is out of range.
  auto integer = [&](int& field, int low, int high) {
    std::optional<int> v = ParseIntIn(value, low, high);
    if (v) field = *v;
    return v.has_value();
  };
  auto flag = [&](bool& field) {
    std::optional<int> v = ParseIntIn(value, 0, 1);
    if (v) field = *v == 1;
    return v.has_value();
  };
  if (name == "Type") {
    if (!integer(facts.type, 1, 40)) return false;
    if (IsDvrType(facts.type)) facts.kind = DeviceKind::kDvr;
    // The range alone is not enough: 10 lies within 1 to 40 but is neither a camera nor a DVR.
    return IsCameraType(facts.type) || IsDvrType(facts.type);
  }
  if (name == "Channels") return integer(facts.channels, 1, kMaxChannels);
  if (name == "Size") return ReadSize(value, facts.width, facts.height);
  if (name == "Rate") return integer(facts.rate, 1, 60);
  if (name == "Audio") return flag(facts.audio);
  if (name == "Ptz") return flag(facts.ptz);
  if (name == "CameraKind") return integer(facts.cameraKind, 0, 28);
  if (name == "PtzAddress") return integer(facts.ptzAddress, 0, 255);
  if (name == "Value") {
    facts.value = value;
    return true;
  }
  if (name == "RecordingName") {
    facts.recordingName = value;
    // The fact is already set when the length fails, which does no harm because ParseProfile then
    // drops the profile.
    return value.size() <= 35;
  }
  if (name == "Firmware") {
    facts.firmware = value;
    return !value.empty();
  }
  if (name == "Name") {
    facts.name = value;
    return !value.empty();
  }
  return false;
}

}  // namespace

std::optional<Profile> ParseProfile(std::string_view text, std::string& error) {
  Profile profile;
  bool typed = false;
  int number = 0;
  while (!text.empty()) {
    // Blank lines and comments count too, so that the number in error matches the file's own
    // lines.
    ++number;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    // Only the first '=' splits the line, so a value may contain more of them.
    size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0 || !IsLineSafe(line)) {
      error = "line " + std::to_string(number) + " is not key=value";
      return std::nullopt;
    }
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);
    if (key.starts_with("Device.")) {
      if (!ApplyFact(key.substr(7), value, profile.facts)) {
        error = "line " + std::to_string(number) + ": " + std::string(key) + " cannot be " + std::string(value);
        return std::nullopt;
      }
      typed = typed || key == "Device.Type";
    } else {
      profile.settings.Put(key, value);
    }
  }
  if (!typed) {
    error = "the profile names no Device.Type";
    return std::nullopt;
  }
  // Done after the last line, so it holds whatever the order of Device.Type and Device.Channels.
  if (profile.facts.kind == DeviceKind::kCamera) profile.facts.channels = 1;
  return profile;
}

}  // namespace dvrsim
