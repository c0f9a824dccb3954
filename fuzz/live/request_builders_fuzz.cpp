// The request builders of the device writes, the PTZ and DVR commands and the
// preset and cruise tour writes, through SetDeviceConfig, SendPtzCommand and
// SendDvrCommand, with records of arbitrary bytes (each in a block of exactly
// its size, so that a read past it shows) for sessions of every device kind.
// Every request the engine is asked to send must be one the device parses as
// the library meant: it starts with the session's base URL (or the DDNS
// server's), holds printable ASCII only (spaces only where the protocol writes
// them: between serial command bytes and the numbers of a start time), and every "%" in it begins an escape of two hexadecimal digits; only
// the host's own raw path goes as it is.
//
// Input: byte 0 what is called (0 SetDeviceConfig, 1 SendPtzCommand, 2
// SendDvrCommand), byte 1 the device, byte 2 the write code or command, byte
// 3 bit 0 the device refuses requests, bit 1 the engine refuses camera
// commands; then the 32-bit channel or value, then the record's bytes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/onwatch.h"
#include "fuzz/live/fuzz_engine.h"

namespace {

using dvr::fuzzing::Require;
using namespace onwatch::fuzzing;

// The devices: type, channel count, and whether their channels have PTZ cameras.
struct Device {
  uint16_t type;
  int32_t channels;
  bool ptzChannels;
};
constexpr Device kDevices[] = {{2, 1, false},   {7, 4, true},   {8, 8, true},   {9, 16, true},
                               {17, 16, false}, {22, 1, false}, {24, 1, true},  {31, 4, false},
                               {35, 1, false},  {39, 16, true}, {40, 8, false}, {0, 0, false}};
constexpr const char kDdnsServer[] = "http://ddns.example.net/";

// The protocol writes some values with spaces: the serial command bytes (two
// hexadecimal digits and a space each) and the six numbers of a search's
// start time. Nowhere else may a space stand unescaped.
bool SpaceAllowedAt(std::string_view url, size_t at) {
  const size_t item = url.rfind('&', at);
  if (item == std::string_view::npos) return false;
  const std::string_view rest = url.substr(item + 1);
  return rest.starts_with("start_time=") || (rest.starts_with("data=") && url.find("Serial.cgi") != std::string_view::npos);
}

struct World {
  FuzzEngine engine;
  int sessions[std::size(kDevices)] = {};
  bool refuse = false;
  bool rawPath = false;
  World() {
    engine.answer = [this](const std::string&, int) {
      return FuzzAnswer{refuse ? "-1\n" : "0\nOK\nNetwork.SNTP.GMTOffset=60\n", std::nullopt, 1};
    };
    engine.onRequest = [this](const std::string& url) { CheckRequest(url); };
    LiveDllInitial(nullptr, nullptr, engine.com());
    LiveSetCloseAll(1);
    LiveSetDdnsServer(kDdnsServer);
    for (size_t k = 0; k < std::size(kDevices); ++k) {
      const Device device = kDevices[k];
      engine.device.deviceType = device.type;
      engine.device.channelCount = device.channels;
      engine.device.fill = [device](DvrConnectBlock& block) {
        block.channelSelect = 1;
        block.ownCameraKind = device.ptzChannels ? 11 : 0;
        block.ownPtzAddress = 1;
        for (int c = 0; c < 17; ++c) {
          block.channels[c].cameraKind = device.ptzChannels ? static_cast<uint8_t>(c % 2 ? 18 : 28) : 0;
          block.channels[c].ptzAddress = static_cast<uint8_t>(c);
        }
      };
      DvrLoginParams login{};
      std::snprintf(login.address, sizeof login.address, "10.0.0.%zu", k + 1);
      std::strcpy(login.userName, "admin");
      std::strcpy(login.password, "secret");
      login.httpPort = 80;
      sessions[k] = Login(0, nullptr, &login, nullptr, 0);
      Require(sessions[k] > 0, "every device logs in");
    }
    engine.device.fill = nullptr;
  }

  void CheckRequest(const std::string& url) const {
    const bool toDevice = url.starts_with("http://10.0.0.");
    Require(toDevice || url.starts_with(kDdnsServer), "a request goes to the device or the DDNS server");
    if (rawPath) return;
    for (size_t k = 0; k < url.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(url[k]);
      Require((c > 0x20 || (c == ' ' && SpaceAllowedAt(url, k))) && c < 0x7F, "a request holds printable ASCII only");
      if (c == '%') {
        Require(k + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[k + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(url[k + 2])),
                "a % begins an escape");
      }
    }
  }
};

// The size of a write code's record, for the device written to.
size_t RecordSize(unsigned code, uint16_t type) {
  switch (code) {
    case ONWATCH_WRITE_ALL: return sizeof(DvrConfigAllRecord);
    case ONWATCH_WRITE_PTZ_LOCATION: return sizeof(DvrPtzLocationRecord);
    case ONWATCH_WRITE_PTZ_POINT: return sizeof(DvrPtzPointWrite);
    case ONWATCH_WRITE_SERIAL_COMMAND: return sizeof(DvrSerialCommandWrite);
    case ONWATCH_WRITE_DVR_KEY: return sizeof(DvrDvrKeyWrite);
    case ONWATCH_WRITE_COLOUR: return sizeof(DvrColourWrite);
    case ONWATCH_WRITE_CLOCK: return sizeof(DvrClockWrite);
    case ONWATCH_WRITE_DELETE_USER:
    case ONWATCH_WRITE_ADD_USER:
    case ONWATCH_WRITE_UPDATE_USER: return sizeof(DvrUserWrite);
    case ONWATCH_WRITE_TIME_SERVER: return sizeof(DvrTimeServerWrite);
    case ONWATCH_WRITE_MOTION_DETECTION:
      return (type >= 1 && type <= 6) || (type >= 22 && type <= 25) || type == 32 || type == 35
                 ? sizeof(DvrCameraConfig)
                 : sizeof(DvrDvrConfig);
    case ONWATCH_WRITE_ATTACHED_DEVICE: return sizeof(DvrDvrConfig);
    case ONWATCH_WRITE_DELETE_PRESET:
    case ONWATCH_WRITE_ADD_PRESET:
    case ONWATCH_WRITE_INSERT_PRESET:
    case ONWATCH_WRITE_UPDATE_PRESET: return sizeof(DvrPreset);
    case ONWATCH_WRITE_DELETE_ANCHOR:
    case ONWATCH_WRITE_ADD_ANCHOR:
    case ONWATCH_WRITE_INSERT_ANCHOR:
    case ONWATCH_WRITE_UPDATE_ANCHOR: return sizeof(DvrCruiseAnchorWrite);
    case ONWATCH_WRITE_CRUISE: return sizeof(DvrCameraConfig);
    case ONWATCH_WRITE_SEARCH_START: return sizeof(DvrSearchStartWrite);
    case ONWATCH_WRITE_DEVICE_PROPERTY: return sizeof(DvrDevicePropertyWrite);
    case ONWATCH_WRITE_FILTER: return sizeof(DvrNetworkFilter);
    default: return sizeof(int32_t);  // the codes of one number, and the codes of none
  }
}

// A block of exactly size bytes holding the input's bytes (zeroes after them).
std::vector<uint8_t> Block(const uint8_t* data, size_t available, size_t size) {
  std::vector<uint8_t> block(size, 0);
  std::memcpy(block.data(), data, std::min(available, size));
  return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  static World world;
  const size_t device = data[1] % std::size(kDevices);
  const auto session = static_cast<unsigned char>(world.sessions[device]);
  world.refuse = data[3] & 1;
  world.engine.commandResult = (data[3] & 2) ? 0 : 1;
  int32_t value = 0;
  std::memcpy(&value, data + 4, sizeof value);
  const uint8_t* rest = data + 8;
  const size_t restSize = size - 8;

  switch (data[0] % 3) {
    case 0: {
      const unsigned code = data[2];
      world.rawPath = code == ONWATCH_WRITE_RAW_PATH;
      if (world.rawPath) {
        const std::string path(reinterpret_cast<const char*>(rest), strnlen(reinterpret_cast<const char*>(rest), restSize));
        std::vector<char> text(path.begin(), path.end());
        text.push_back('\0');
        SetDeviceConfig(session, code, text.data());
      } else {
        std::vector<uint8_t> record = Block(rest, restSize, RecordSize(code, kDevices[device].type));
        SetDeviceConfig(session, code, (value & 1) ? record.data() : nullptr);
      }
      world.rawPath = false;
      break;
    }
    case 1: {
      std::vector<uint8_t> point = Block(rest, restSize, sizeof(DvrPtzPoint));
      const bool withPoint = restSize > 0;
      SendPtzCommand(session, value % 20 - 2, data[2], static_cast<unsigned char>(value >> 8),
                     withPoint ? reinterpret_cast<const DvrPtzPoint*>(point.data()) : nullptr);
      break;
    }
    default: {
      int32_t argument = 0;
      std::memcpy(&argument, rest, std::min(restSize, sizeof argument));
      SendDvrCommand(session, value, restSize > 0 ? &argument : nullptr);
      break;
    }
  }
  return 0;
}
