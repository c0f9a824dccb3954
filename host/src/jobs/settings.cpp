// The settings table: how each setting is written and read back.
#include "host/src/jobs/settings.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "host/src/core/field_text.h"
#include "host/src/core/host_error.h"
#include "host/src/core/time_text.h"

namespace dvrview {

namespace {

// The session's reads and writes, each failing with a message.
class DeviceAccess {
 public:
  // Keeps a reference to the host's library table instead of a copy, so the object must not
  // outlive the host. ChangeSetting makes one for the length of a single call.
  DeviceAccess(Host& host, int session) : onwatch_(host.modules().onwatch), session_(session) {}

  // Record has to be the struct the library fills for this query code; nothing here checks the
  // pair. The caller owns the result.
  template <typename Record>
  std::unique_ptr<Record> Read(unsigned code) const {
    auto record = std::make_unique<Record>();
    // Zeroed so that a field the library leaves untouched reads as 0 or as empty text.
    std::memset(record.get(), 0, sizeof(Record));
    if (onwatch_.GetDeviceConfig(session_, code, nullptr, record.get()) != 1) {
      throw HostError("the device did not answer query code " + std::to_string(code));
    }
    return record;
  }

  // The untyped pointer means the caller must match the record to the write code. Each record used
  // here lives in the calling function until this returns.
  void Write(unsigned code, void* record) const {
    if (onwatch_.SetDeviceConfig(session_, code, record) != 1) {
      throw HostError(std::string("the device refused the write (code ") + std::to_string(code) + ", " +
                      WriteCodeName(code) + ")");
    }
  }

 private:
  const OnwatchApi& onwatch_;
  int session_;
};

// Takes the whole text or nothing: "12x" fails because parsing stops before the end, and empty
// text, a leading space or plus sign, and a number too large for int fail in from_chars. "-5"
// parses, then fails on the range when low is 0.
int Integer(const std::string& value, int low, int high) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    throw HostError("'" + value + "' is not a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return number;
}

// Spelling is exact, including case: "on" is taken, "On" is refused.
bool OnOff(const std::string& value) {
  if (value == "ENABLE" || value == "on" || value == "1") return true;
  if (value == "DISABLE" || value == "off" || value == "0") return false;
  throw HostError("'" + value + "' is not ENABLE or DISABLE");
}

// The array size is deduced from the field, and one byte is kept for the terminator: a 32-byte
// field takes at most 31 bytes. Longer text is refused instead of cut, and the size + 1 copies the
// terminator too.
template <size_t N>
void CopyText(char (&field)[N], const std::string& value) {
  if (value.size() >= N) throw HostError("'" + value + "' is longer than " + std::to_string(N - 1) + " bytes");
  std::memcpy(field, value.c_str(), value.size() + 1);
}

SYSTEMTIME ClockTime(const std::string& value) {
  unsigned year, month, day, hour, minute, second;
  char end = 0;
  // The extra %c detects trailing text: a complete time converts 6 items, one followed by "x"
  // converts 7, and one without seconds converts 5, so only 6 is accepted. The ranges are checked
  // after that, when all six numbers are known to be set.
  if (std::sscanf(value.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second, &end) != 6 ||
      month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    throw HostError("'" + value + "' is not a time YYYY-MM-DD HH:MM:SS");
  }
  // Members not assigned below, the weekday and milliseconds, stay 0.
  SYSTEMTIME time{};
  time.wYear = WORD(year), time.wMonth = WORD(month), time.wDay = WORD(day);
  time.wHour = WORD(hour), time.wMinute = WORD(minute), time.wSecond = WORD(second);
  return time;
}

// The colour values of a DVR channel or a camera, one of them replaced.
enum class Colour { kBrightness, kContrast, kHue, kSaturation };

// Returns a reference, so the same function serves to replace one colour before a write and to
// pick one out after a read. Saturation is returned after the switch, which gives every path a
// return value.
int& ColourOf(DvrColourWrite& write, Colour colour) {
  switch (colour) {
    case Colour::kBrightness: return write.brightness;
    case Colour::kContrast: return write.contrast;
    case Colour::kHue: return write.hue;
    case Colour::kSaturation: break;
  }
  return write.saturation;
}

// Channels count from 1 in keys but from 0 in the device's array and in the write record, so
// channel 3 reads channels[2] and is written as 2. Find has already limited channel to
// 1..DVR_CHANNELS, which keeps the index in bounds.
DvrColourWrite DvrChannelColours(const DeviceAccess& device, int channel) {
  auto dvr = device.Read<DvrDvrConfig>(ONWATCH_QUERY_DVR);
  const DvrChannelConfig& c = dvr->channels[channel - 1];
  return DvrColourWrite{channel - 1, c.brightness, c.contrast, c.hue, c.sue};
}

// The camera's own colours go through the same write record as a DVR channel's, with 0 in the
// channel place.
DvrColourWrite CameraColours(const DeviceAccess& device) {
  auto video = device.Read<DvrVideoConfig>(ONWATCH_QUERY_VIDEO);
  return DvrColourWrite{0, video->brightness, video->contrast, video->hue, video->saturation};
}

// One row of the table. The functions are plain pointers, so the lambdas given for them cannot
// capture anything; all they need comes through the arguments. Rows with perChannel false ignore
// channel.
struct Setting {
  SettingName name;
  bool perChannel;
  void (*write)(const DeviceAccess& device, int channel, const std::string& value);
  std::string (*read)(const DeviceAccess& device, int channel);
};

// The write record carries all four colours, so the present ones are read first and one is
// replaced. With 100, 110, 120, 130 on the device, a contrast of 200 sends 100, 200, 120, 130. A
// value outside 0..255 throws before anything is written.
template <Colour colour>
void WriteDvrColour(const DeviceAccess& device, int channel, const std::string& value) {
  DvrColourWrite write = DvrChannelColours(device, channel);
  ColourOf(write, colour) = Integer(value, 0, 255);
  device.Write(ONWATCH_WRITE_COLOUR, &write);
}

// Asks the device again rather than reusing what was written, so the result shows what the device
// now holds.
template <Colour colour>
std::string ReadDvrColour(const DeviceAccess& device, int channel) {
  DvrColourWrite read = DvrChannelColours(device, channel);
  return std::to_string(ColourOf(read, colour));
}

// Same read, replace and write as for a DVR channel, starting from the video settings; the unnamed
// channel argument is there to fit the table's function type.
template <Colour colour>
void WriteCameraColour(const DeviceAccess& device, int, const std::string& value) {
  DvrColourWrite write = CameraColours(device);
  ColourOf(write, colour) = Integer(value, 0, 255);
  device.Write(ONWATCH_WRITE_COLOUR, &write);
}

template <Colour colour>
std::string ReadCameraColour(const DeviceAccess& device, int) {
  DvrColourWrite read = CameraColours(device);
  return std::to_string(ColourOf(read, colour));
}

// Built once, on first use, and then unchanged, so the pointers Find returns into it stay valid. A
// new setting needs just a row here, and a case in WriteCodeName if its write code is new.
const std::vector<Setting>& SettingTable() {
  static const std::vector<Setting> table = {
      {{"General.DeviceTitle", ONWATCH_WRITE_ALL, "the device's title"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         auto all = std::make_unique<DvrConfigAllRecord>();
         // The zeroing matters: it leaves the other selection bits clear, so the title is the one
         // thing marked for writing in a record that spans the whole configuration.
         std::memset(all.get(), 0, sizeof *all);
         all->writeSelection.sections = 0x1;  // general
         all->writeSelection.general = 0x1;   // its title
         CopyText(all->general.deviceTitle, value);
         device.Write(ONWATCH_WRITE_ALL, all.get());
       },
       [](const DeviceAccess& device, int) {
         // The record lives until the end of this expression, and the text has been copied into a
         // string by then.
         return FieldText(device.Read<DvrGeneralConfig>(ONWATCH_QUERY_GENERAL)->deviceTitle);
       }},
      {{"DVR.Camera.CH<n>.Title", ONWATCH_WRITE_ALL, "the title of a DVR's channel"},
       true,
       [](const DeviceAccess& device, int channel, const std::string& value) {
         auto all = std::make_unique<DvrConfigAllRecord>();
         std::memset(all.get(), 0, sizeof *all);
         all->writeSelection.sections = 0x100;  // the DVR's channels, each by its own selection
         // Both the selection and the title must go into the same entry; channel 3 is channels[2].
         DvrChannelConfig& entry = all->dvr.channels[channel - 1];
         entry.writeSelection = 0x1;  // its title
         CopyText(entry.title, value);
         device.Write(ONWATCH_WRITE_ALL, all.get());
       },
       [](const DeviceAccess& device, int channel) {
         return FieldText(device.Read<DvrDvrConfig>(ONWATCH_QUERY_DVR)->channels[channel - 1].title);
       }},
      {{"DVR.Camera.CH<n>.Brightness", ONWATCH_WRITE_COLOUR, "a DVR channel's brightness, 0..255"},
       true, &WriteDvrColour<Colour::kBrightness>, &ReadDvrColour<Colour::kBrightness>},
      {{"DVR.Camera.CH<n>.Contrast", ONWATCH_WRITE_COLOUR, "a DVR channel's contrast, 0..255"},
       true, &WriteDvrColour<Colour::kContrast>, &ReadDvrColour<Colour::kContrast>},
      {{"DVR.Camera.CH<n>.Hue", ONWATCH_WRITE_COLOUR, "a DVR channel's hue, 0..255"},
       true, &WriteDvrColour<Colour::kHue>, &ReadDvrColour<Colour::kHue>},
      {{"DVR.Camera.CH<n>.Sue", ONWATCH_WRITE_COLOUR, "a DVR channel's saturation, 0..255"},
       true, &WriteDvrColour<Colour::kSaturation>, &ReadDvrColour<Colour::kSaturation>},
      {{"Video.I0.Brightness", ONWATCH_WRITE_COLOUR, "a camera's brightness, 0..255"},
       false, &WriteCameraColour<Colour::kBrightness>, &ReadCameraColour<Colour::kBrightness>},
      {{"Video.I0.Contrast", ONWATCH_WRITE_COLOUR, "a camera's contrast, 0..255"},
       false, &WriteCameraColour<Colour::kContrast>, &ReadCameraColour<Colour::kContrast>},
      {{"Video.I0.Hue", ONWATCH_WRITE_COLOUR, "a camera's hue, 0..255"},
       false, &WriteCameraColour<Colour::kHue>, &ReadCameraColour<Colour::kHue>},
      {{"Video.I0.Saturation", ONWATCH_WRITE_COLOUR, "a camera's saturation, 0..255"},
       false, &WriteCameraColour<Colour::kSaturation>, &ReadCameraColour<Colour::kSaturation>},
      {{"Network.SNTP.ServerName", ONWATCH_WRITE_TIME_SERVER, "the time server (its time zone kept)"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         // The write record holds the time zone next to the server name, so the zone is read first
         // and sent back as it was.
         auto sntp = device.Read<DvrSntpConfig>(ONWATCH_QUERY_SNTP);
         DvrTimeServerWrite write{sntp->gmt, sntp->gmtOffset, {}};
         CopyText(write.serverName, value);
         device.Write(ONWATCH_WRITE_TIME_SERVER, &write);
       },
       [](const DeviceAccess& device, int) {
         return FieldText(device.Read<DvrSntpConfig>(ONWATCH_QUERY_SNTP)->serverName);
       }},
      {{"Account.MaxUsers", ONWATCH_WRITE_MAX_USERS, "how many user accounts the device keeps, 1..30"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         // A named variable is needed because Write takes an address; the same holds for the other
         // single-number settings.
         int32_t maxUsers = Integer(value, 1, DVR_ACCOUNT_USERS);
         device.Write(ONWATCH_WRITE_MAX_USERS, &maxUsers);
       },
       [](const DeviceAccess& device, int) {
         return std::to_string(device.Read<DvrAccountConfig>(ONWATCH_QUERY_USERS)->maxUsers);
       }},
      {{"Account.AnonymousLogin", ONWATCH_WRITE_ANONYMOUS_LOGIN, "ENABLE or DISABLE logins without a password"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         // Accepts any spelling OnOff knows, while the read-back is always ENABLE or DISABLE, so
         // "on" comes back as "ENABLE".
         int32_t enable = OnOff(value) ? 1 : 0;
         device.Write(ONWATCH_WRITE_ANONYMOUS_LOGIN, &enable);
       },
       [](const DeviceAccess& device, int) -> std::string {
         // The user list does not carry it; the account settings of the whole configuration do.
         return device.Read<DvrConfigAllRecord>(ONWATCH_QUERY_ALL)->account.anonymousLogin != 0 ? "ENABLE" : "DISABLE";
       }},
      {{"Audio.ActiveChannel", ONWATCH_WRITE_AUDIO_CHANNEL, "the channel whose sound the device sends"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         int32_t channel = Integer(value, 0, 16);
         device.Write(ONWATCH_WRITE_AUDIO_CHANNEL, &channel);
       },
       [](const DeviceAccess& device, int) {
         return std::to_string(device.Read<DvrConfigAllRecord>(ONWATCH_QUERY_ALL)->audio.activeChannel);
       }},
      {{"Time", ONWATCH_WRITE_CLOCK, "the device clock, YYYY-MM-DD HH:MM:SS"},
       false,
       [](const DeviceAccess& device, int, const std::string& value) {
         // ClockTime throws on a malformed time before the write is made.
         DvrClockWrite write{1, ClockTime(value)};
         device.Write(ONWATCH_WRITE_CLOCK, &write);
       },
       [](const DeviceAccess& device, int) {
         // The clock runs on between write and read, so this may be slightly later than the time
         // that was set.
         return TimeText(device.Read<DvrDeviceTimeRecord>(ONWATCH_QUERY_TIME)->time);
       }},
  };
  return table;
}

// The setting key names, and for a per-channel key its channel.
const Setting* Find(std::string_view key, int& channel) {
  for (const Setting& setting : SettingTable()) {
    const std::string_view pattern = setting.name.key;
    if (!setting.perChannel) {
      if (key == pattern) return &setting;
      continue;
    }
    // The pattern is split around the mark: "DVR.Camera.CH<n>.Title" gives "DVR.Camera.CH" and
    // ".Title". For the key "DVR.Camera.CH12.Title" the part in between is "12".
    const size_t mark = pattern.find("<n>");
    const std::string_view before = pattern.substr(0, mark), after = pattern.substr(mark + 3);
    // Requiring a key longer than both parts together guarantees at least one character for the
    // number and keeps the length computed below from going under zero.
    if (key.size() <= before.size() + after.size() || !key.starts_with(before) || !key.ends_with(after)) continue;
    const std::string_view number = key.substr(before.size(), key.size() - before.size() - after.size());
    // This may store a number even when the key is then rejected, so channel means something only
    // when a per-channel setting is returned. "CH0", "CH2x" and numbers above DVR_CHANNELS match
    // no row, and the caller reports an unknown setting.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), channel);
    if (error == std::errc() && end == number.data() + number.size() && channel >= 1 && channel <= DVR_CHANNELS) {
      return &setting;
    }
  }
  return nullptr;
}

}  // namespace

const std::vector<SettingName>& SettingNames() {
  // Copied from the table once, so help and error texts list exactly what Find can match, in table
  // order.
  static const std::vector<SettingName> names = [] {
    std::vector<SettingName> list;
    for (const Setting& setting : SettingTable()) list.push_back(setting.name);
    return list;
  }();
  return names;
}

const char* WriteCodeName(unsigned code) {
  switch (code) {
    case ONWATCH_WRITE_ALL: return "whole-configuration write";
    case ONWATCH_WRITE_COLOUR: return "colour";
    case ONWATCH_WRITE_CLOCK: return "clock";
    case ONWATCH_WRITE_AUDIO_CHANNEL: return "audio channel";
    case ONWATCH_WRITE_MAX_USERS: return "maximum users";
    case ONWATCH_WRITE_ANONYMOUS_LOGIN: return "anonymous login";
    case ONWATCH_WRITE_TIME_SERVER: return "time server";
    case ONWATCH_WRITE_SERIAL_COMMAND: return "serial command";
    default: return "device write";
  }
}

// Splits the assignment, finds the row, writes, then reads back through the same session. The two
// values are returned side by side without being compared; judging a difference is left to the
// caller.
SettingChange ChangeSetting(Host& host, int session, std::string_view assignment) {
  const size_t equals = assignment.find('=');
  // Position 0 would mean an empty key. The split is at the first equals sign, so a value may
  // contain more of them: "General.DeviceTitle=a=b" sets "a=b".
  if (equals == std::string_view::npos || equals == 0) throw HostError("expected KEY=VALUE, got '" + std::string(assignment) + "'");
  SettingChange change;
  change.key = std::string(assignment.substr(0, equals));
  // An equals sign at the very end gives an empty value, which text settings accept and number
  // settings refuse.
  change.value = std::string(assignment.substr(equals + 1));
  int channel = 0;
  const Setting* setting = Find(change.key, channel);
  if (setting == nullptr) throw HostError("no setting " + change.key + " (dvrview config set --help lists them)");
  change.writeCode = setting->name.writeCode;
  const DeviceAccess device(host, session);
  // The order matters: a throw from the write skips the read, so a readBack is returned only after
  // an accepted write.
  setting->write(device, channel, change.value);
  change.readBack = setting->read(device, channel);
  return change;
}

}  // namespace dvrview
