// The routes of PTZ commands and DVR keys by device type.
#include "live/src/ptz/ptz_commands.h"

#include <optional>

#include "live/src/ptz/camera_command.h"
#include "live/src/ptz/ptz_writes.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

namespace {

// DVRs other than those the engine drives, and the serial PTZ cameras, take
// PTZ commands as serial commands for their own controller.
bool TakesSerialCommands(unsigned type) {
  return (device_types::IsDvr(type) && !device_types::IsEngineDrivenDvr(type)) || device_types::IsSerialPtzCamera(type);
}

// The engine drives its own DVRs, and the cameras whose own camera is of a
// PTZ kind.
bool EngineDrives(unsigned type, uint8_t ownCameraKind) {
  if (device_types::IsEngineDrivenDvr(type)) return true;
  if (!device_types::IsEnginePtzCamera(type)) return false;
  return ownCameraKind == 8 || ownCameraKind == 11 || ownCameraKind == 18 || ownCameraKind == 26 ||
         ownCameraKind == 28;
}

// Zoom and move commands a P-D camera does not take through the engine.
bool RefusedForPd(int command) {
  return command == 30 || command == 31 || command == 54 || command == 55 || command == 57 || command == 58;
}

struct LoggedInSession {
  std::shared_ptr<Session> session;
  DvrConnectBlock connect;
};

// The session and a copy of its kept connect block, when it is logged in.
std::optional<LoggedInSession> FindLoggedIn(const LibraryState& state, uint8_t number) {
  std::shared_ptr<Session> session = state.sessions.Find(number);
  if (!session || !session->loggedIn()) return std::nullopt;
  dvr::MutexLock lock(session->dataLock());
  const DvrConnectBlock* kept = session->keptConnect();
  if (kept == nullptr) return std::nullopt;
  return LoggedInSession{session, *kept};
}

}  // namespace

int SendPtzCommand(LibraryState& state, uint8_t number, int channel, uint8_t command, uint8_t speed,
                   const DvrPtzPoint* point) {
  if (channel < 0 || channel > DVR_CHANNELS) return 0;
  std::optional<LoggedInSession> found = FindLoggedIn(state, number);
  if (!found) return 0;
  const DvrConnectBlock& connect = found->connect;
  const unsigned type = connect.deviceType;

  if (TakesSerialCommands(type)) {
    DvrSerialCommandWrite serial{};
    serial.speed = speed;
    serial.command = command;
    serial.instructKind = DVR_INSTRUCT_WRITE;
    DeviceWriter writer(state, found->session);
    return WriteSerialCommand(writer, serial);
  }
  if (!EngineDrives(type, connect.ownCameraKind)) return 0;
  if (command > 70 && command != DVR_PTZ_POINT_COMMAND && command != 255) return 0;
  if (connect.channels[channel].cameraKind == kPdCameraKind && RefusedForPd(command)) return 0;
  std::optional<DvrCameraCommandBlock> block =
      PtzCommandBlock(type, channel, command, speed, point, connect.videoWidth, connect.videoHeight);
  if (!block) return 0;
  return state.CurrentEngine().CameraCommand(number, *block) == 1 ? 1 : 0;
}

int SendDvrCommand(LibraryState& state, uint8_t number, int command, const int* valueArgument) {
  std::optional<LoggedInSession> found = FindLoggedIn(state, number);
  if (!found) return 0;
  Session& session = *found->session;
  const DvrConnectBlock& connect = found->connect;
  const unsigned type = connect.deviceType;
  const Engine engine = state.CurrentEngine();
  const int value = valueArgument != nullptr ? *valueArgument : 0;
  // Command numbers are 16 bits wide wherever they go.
  if (command < 0 || command > 0xFFFF) return 0;

  if (device_types::IsEngineDrivenDvr(type)) {
    if (command == 255) return 0;
    return engine.CameraCommand(number, DvrKeyBlock(command)) == 1 ? 1 : 0;
  }

  // The quad-view DVR shows one camera or all four: its view keys change the
  // view the session keeps and go to the device as a view control.
  bool viewCommand = false;
  if (device_types::IsQuadViewDvr(type) && (command <= 3 || command == 18)) {
    dvr::MutexLock lock(session.dataLock());
    if (DvrTitleBlock* titles = session.titleBlock()) {
      titles->view = command == 18 ? 1 : command + 2;
      command = command == 18 ? 0 : command + 1;
      viewCommand = true;
    }
  }
  if (connect.channelSelect != 0 && command <= 15 && value != 0) {
    const int32_t channel = command + 1;
    DeviceWriter writer(state, found->session);
    return WriteDvrChannel(writer, channel);
  }
  if (viewCommand) return engine.Control(number, DVR_CONTROL_DVR_VIEW, command) == 1 ? 1 : 0;
  const DvrDvrKeyWrite key{command, command == 255 ? value : 0};
  DeviceWriter writer(state, found->session);
  return WriteDvrKey(writer, key);
}

}  // namespace onwatch
