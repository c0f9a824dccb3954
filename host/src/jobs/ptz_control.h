// Moving a camera: the device's own PTZ camera (channel 0) through the live
// library's PTZ command, or the PTZ camera on a DVR channel through a serial
// command the DVR passes on. Command numbers are the library's.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/report/fields.h"

namespace dvrview {

struct PtzMoveName {
  const char* name;
  int command;
  const char* what;
};

inline constexpr int kPtzStop = 47;

// The moves, by the names people use.
const std::vector<PtzMoveName>& PtzMoves();
std::optional<int> FindPtzMove(std::string_view name);

// Sends command (0..70) with speed (0..255) to channel's camera (0: the
// device's own). store: the command numbers of presets store rather than go
// (a DVR channel's camera only). HostError when the device refused it.
void SendPtz(Host& host, int session, int channel, int command, int speed, bool store = false);

// The command that goes to preset number (1..16).
int PresetCommand(int preset);

// The camera's presets; HostError when the device does not answer.
Fields ReadPtzPresets(Host& host, int session);

// Saves the camera's present position as a new preset named name (a camera
// that keeps its presets itself).
void AddCameraPreset(Host& host, int session, const std::string& name);

}  // namespace dvrview
