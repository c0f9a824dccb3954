// Everything a simulated device holds, as one value: its facts and settings,
// users, PTZ state, clock, logs, serial bytes and the faults switched on.
#pragma once

#include <string>
#include <vector>

#include "sim/src/device/device_clock.h"
#include "sim/src/device/event_log.h"
#include "sim/src/device/faults.h"
#include "sim/src/device/profile.h"
#include "sim/src/device/ptz_state.h"
#include "sim/src/device/recording_entry.h"
#include "sim/src/device/recording_plan.h"
#include "sim/src/device/request_log.h"
#include "sim/src/device/settings.h"
#include "sim/src/device/users.h"

namespace dvrsim {

// Where a search of the device's recordings starts (NetworkBk.cgi playback
// and event searches).
struct SearchStart {
  int disk = 0;
  std::string kind = "playback";  // "playback", "alarm" or "motion"
  int channel = 0;
  int64_t from = 0;               // device milliseconds
};

struct DeviceState {
  explicit DeviceState(Profile profile) : facts(std::move(profile.facts)), settings(std::move(profile.settings)) {}

  DeviceFacts facts;
  Settings settings;
  Users users;
  PtzState ptz;
  DeviceClock clock;
  EventLog log;
  RequestLog requests;
  std::string serialBytes;  // every byte Serial.cgi writes carried, in order
  int viewChannel = 0;      // what the multi-channel view shows: 0 all channels, 1.. one
  int extraOption = 0;      // the extra option of types 23 and 35 (device control code 3)
  bool remoteControl = false;
  SearchStart searchStart;
  std::vector<RecordingEntry> recordings;  // oldest first
  bool diskFull = false;
  Faults faults;
};

// A device coming up: its start is the first line of its event log.
// Its disk holds the recordings planned for it.
inline void PowerOn(DeviceState& state) {
  state.log.Add(kLogSystem, state.clock.NowMilliseconds(), 0, "Power on");
  state.recordings = PlanRecordings(state.facts, state.clock.NowMilliseconds());
}

}  // namespace dvrsim
