// PTZ commands and presets.
#include "host/src/jobs/ptz_control.h"

#include <cstring>

#include "host/src/core/host_error.h"
#include "host/src/jobs/config_records.h"

namespace dvrview {

// Moves a camera and handles its presets over a session that is already logged in. FindPtzMove and
// PresetCommand turn a name or a preset number into a command number, the form SendPtz takes.
// ReadPtzPresets and AddCameraPreset go through the device's configuration calls instead. Each
// device call here must answer 1; any other answer becomes a HostError.
const std::vector<PtzMoveName>& PtzMoves() {
  static const std::vector<PtzMoveName> moves = {
      {"left", 54, "pan left"},          {"right", 58, "pan right"},
      {"up", 55, "tilt up"},             {"down", 57, "tilt down"},
      {"zoom-in", 30, "zoom in (tele)"}, {"zoom-out", 31, "zoom out (wide)"},
      {"focus-near", 32, "focus near"},  {"focus-far", 33, "focus far"},
  };
  return moves;
}

std::optional<int> FindPtzMove(std::string_view name) {
  for (const PtzMoveName& move : PtzMoves()) {
    if (name == move.name) return move.command;
  }
  return std::nullopt;
}

// People count presets from 1, the command from 0: preset 1 gives 0 and preset 16 gives 15, while
// 0 and 17 are refused.
int PresetCommand(int preset) {
  if (preset < 1 || preset > 16) throw HostError("presets are numbered 1..16");
  return preset - 1;
}

void SendPtz(Host& host, int session, int channel, int command, int speed, bool store) {
  if (channel < 0 || channel > 16) throw HostError("channels are 0..16");
  // This range is what lets the speed be narrowed to an unsigned char below without losing bits.
  if (speed < 0 || speed > 255) throw HostError("speeds are 0..255");
  const OnwatchApi& onwatch = host.modules().onwatch;
  int accepted = 0;
  // Only a plain command on channel 0 takes the direct call. A command for channels 1 to 16, or
  // one with store set, goes as a configuration write, whose record has room for the channel and
  // the store flag.
  if (channel == 0 && !store) {
    accepted = onwatch.SendPtzCommand(static_cast<unsigned char>(session), 0, static_cast<unsigned char>(command),
                                      static_cast<unsigned char>(speed), nullptr);
  } else {
    DvrSerialCommandWrite write{channel, speed, command, DVR_INSTRUCT_WRITE, static_cast<uint8_t>(store ? 1 : 0), {}};
    accepted = onwatch.SetDeviceConfig(session, ONWATCH_WRITE_SERIAL_COMMAND, &write);
  }
  if (accepted != 1) {
    throw HostError("the device refused PTZ command " + std::to_string(command) + " on channel " +
                    std::to_string(channel) + " (no PTZ camera there, or a command its kind lacks)");
  }
}

Fields ReadPtzPresets(Host& host, int session) {
  DvrPtzPresetListRecord list{};
  if (host.modules().onwatch.GetDeviceConfig(session, ONWATCH_QUERY_PTZ_PRESETS, nullptr, &list) != 1) {
    throw HostError("the device did not list its presets");
  }
  Fields fields;
  DescribePtzPresets(list, fields);
  return fields;
}

void AddCameraPreset(Host& host, int session, const std::string& name) {
  DvrPtzLocationRecord at{};
  const OnwatchApi& onwatch = host.modules().onwatch;
  // The position is read before anything is written, so the preset holds where the camera points
  // at this moment, and a failed read adds no preset.
  if (onwatch.GetDeviceConfig(session, ONWATCH_QUERY_PTZ_LOCATION, nullptr, &at) != 1) {
    throw HostError("the camera did not say where it points");
  }
  DvrPreset preset{};
  // The name must leave a byte for its terminating zero, which the copy below includes; a name
  // that fills the whole field is refused.
  if (name.size() >= sizeof preset.name) throw HostError("preset names are at most 15 bytes");
  std::memcpy(preset.name, name.c_str(), name.size() + 1);
  preset.pan = at.pan;
  preset.tilt = at.tilt;
  preset.zoom = at.zoom;
  preset.focus = at.focus;
  if (onwatch.SetDeviceConfig(session, ONWATCH_WRITE_ADD_PRESET, &preset) != 1) {
    throw HostError("the camera refused the new preset");
  }
}

}  // namespace dvrview
