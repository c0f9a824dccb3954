// What a device says about itself at connect (its Connect.cgi answer), and
// the connect block fields the engine fills from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dvr/onwatch.h"

namespace dvrengine {

struct ConnectFacts {
  uint16_t deviceType = 0;
  std::string deviceValue;    // four hexadecimal numbers, comma-separated
  std::string recordingName;  // may be empty
  uint16_t width = 0;
  uint16_t height = 0;
  int rate = 0;               // pictures a second
  int channels = 0;
  bool channelSelect = false;
  uint8_t cameraKind = 0;
  uint8_t ptzAddress = 0;
  struct Channel {
    uint8_t kind = 0;
    uint8_t ptzAddress = 0;
  };
  std::array<Channel, 17> channel{};  // index = channel number, 0 unused by devices
  std::optional<int32_t> extraOptionEnabled;
  bool audio = false;
};

inline constexpr std::string_view kConnectFactsPath = "/cgi-bin/user/Connect.cgi?action=query";

// The facts of a done answer; nothing when the answer is not one or lacks the
// device type.
std::optional<ConnectFacts> ParseConnectFacts(std::string_view body);

// Writes the engine's fields of the connect block.
void FillConnectBlock(const ConnectFacts& facts, DvrConnectBlock& block);

}  // namespace dvrengine
