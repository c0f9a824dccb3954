// Reading connect facts and filling the connect block.
#include "engine/src/live/connect_facts.h"

#include <string>

#include "engine/src/util/bounded_text.h"
#include "engine/src/util/device_answer.h"

namespace dvrengine {

namespace {

// Turns a device's connect answer into typed facts and copies those facts into the host's connect
// block. Parsing and filling are separate steps with ConnectFacts between them: an answer without
// a device type yields no facts, so there is nothing to fill from. Numbers are brought into the
// range of their field before the narrowing cast.
template <typename T>
T Clamped(long value, long low, long high) {
  return static_cast<T>(value < low ? low : value > high ? high : value);
}

}  // namespace

std::optional<ConnectFacts> ParseConnectFacts(std::string_view body) {
  std::optional<DeviceAnswer> answer = ParseDeviceAnswer(body);
  if (!answer || !answer->Find("Device.Type")) return std::nullopt;
  ConnectFacts facts;
  // A cast alone would wrap 70000 to 4464 in 16 bits; clamped first, it becomes 65535.
  facts.deviceType = Clamped<uint16_t>(answer->Number("Device.Type", 0), 0, 65535);
  facts.deviceValue = std::string(answer->Find("Device.Value").value_or(""));
  facts.recordingName = std::string(answer->Find("Recording.Name").value_or(""));
  facts.width = Clamped<uint16_t>(answer->Number("Video.Width", 0), 0, 65535);
  facts.height = Clamped<uint16_t>(answer->Number("Video.Height", 0), 0, 65535);
  facts.rate = Clamped<int>(answer->Number("Video.Rate", 0), 0, 1000);
  // A device that names no count is taken to have one channel, so LiveEngine::Connect then refuses
  // channel 2. The upper bound 16 matches the last index of the channel array.
  facts.channels = Clamped<int>(answer->Number("Video.Channels", 1), 0, 16);
  facts.channelSelect = answer->Number("Channel.Select", 0) != 0;
  facts.cameraKind = Clamped<uint8_t>(answer->Number("Camera.Kind", 0), 0, 255);
  facts.ptzAddress = Clamped<uint8_t>(answer->Number("Camera.PtzAddress", 0), 0, 255);
  for (int c = 1; c <= 16; ++c) {
    const std::string prefix = "Channel." + std::to_string(c) + ".";
    facts.channel[c].kind = Clamped<uint8_t>(answer->Number(prefix + "Kind", 0), 0, 255);
    facts.channel[c].ptzAddress = Clamped<uint8_t>(answer->Number(prefix + "PtzAddress", 0), 0, 255);
  }
  // When the key is absent the optional stays empty, and FillConnectBlock leaves the host's own
  // value in the block.
  if (answer->Find("ExtraOption.Enabled")) {
    facts.extraOptionEnabled = answer->Number("ExtraOption.Enabled", 0) != 0 ? 1 : 0;
  }
  facts.audio = answer->Number("Audio", 0) != 0;
  return facts;
}

void FillConnectBlock(const ConnectFacts& facts, DvrConnectBlock& block) {
  block.deviceType = facts.deviceType;
  block.videoWidth = facts.width;
  block.videoHeight = facts.height;
  block.ownCameraKind = facts.cameraKind;
  block.ownPtzAddress = facts.ptzAddress;
  // Entry 0 is copied too; parsing never fills it, so the block's entry 0 becomes zero.
  for (int c = 0; c <= 16; ++c) {
    block.channels[c].cameraKind = facts.channel[c].kind;
    block.channels[c].ptzAddress = facts.channel[c].ptzAddress;
  }
  CopyToField(block.recordingName, facts.recordingName);
  if (facts.extraOptionEnabled) block.extraOptionEnabled = *facts.extraOptionEnabled;
  block.channelSelect = facts.channelSelect ? 1 : 0;
  block.channelCount = facts.channels;
  CopyToField(block.deviceValueText, facts.deviceValue);
}

}  // namespace dvrengine
