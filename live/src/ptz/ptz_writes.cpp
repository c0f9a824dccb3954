// The writes that move PTZ cameras and drive DVRs: positions, calibration, serial commands, keys, views.
#include "live/src/ptz/ptz_writes.h"

#include <limits>
#include <optional>

#include "live/src/ptz/command_templates.h"
#include "live/src/ptz/template_expansion.h"
#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {

constexpr int kStopCommand = 47;

// The three forms of a serial write, by instruct kind: to the camera on a DVR
// channel (with and without the channel's baud rate code) and to the
// device's own controller.
struct SerialForms {
  const char* channelWithRate;
  const char* channel;
  const char* master;
};
constexpr SerialForms kSerialForms[] = {
    {"user/Serial.cgi?action=write&device=SLAVE&channel=%d&baudrate=%d&data=%s",
     "user/Serial.cgi?action=write&device=SLAVE&channel=%d&data=%s",
     "user/Serial.cgi?action=write&device=MASTER&data=%s"},
    {"user/Serial.cgi?action=write&instruct=move&device=SLAVE&channel=%d&baudrate=%d&data=%s",
     "user/Serial.cgi?action=write&instruct=move&device=SLAVE&channel=%d&data=%s",
     "user/Serial.cgi?action=write&instruct=move&device=MASTER&data=%s"},
    {"user/Serial.cgi?action=write&instruct=limit&device=SLAVE&channel=%d&baudrate=%d&data=%s",
     "user/Serial.cgi?action=write&instruct=limit&device=SLAVE&channel=%d&data=%s",
     "user/Serial.cgi?action=write&instruct=limit&device=MASTER&data=%s"},
};

// Sends command bytes (a text the library generated) through Serial.cgi:
// channel 1..16 to the camera there, below 1 to the device itself.
bool SendSerial(const DeviceWriter& writer, int channel, int instructKind, const std::string& data) {
  if (instructKind < DVR_INSTRUCT_WRITE || instructKind > DVR_INSTRUCT_LIMIT) return false;
  const SerialForms& forms = kSerialForms[instructKind - 1];
  if (channel < 1) return writer.Write(Format(forms.master, Verbatim{data}));
  const int32_t rate = AtomicField(writer.session().record().ptzBaudRates[channel - 1]).load();
  return writer.Write(rate != 0 ? Format(forms.channelWithRate, channel, rate, Verbatim{data})
                                : Format(forms.channel, channel, Verbatim{data}));
}

std::optional<std::string> Expand(int cameraKind, int command, int mode, int address, int speed) {
  if (speed < 0 || speed > 255) return std::nullopt;
  std::optional<std::string_view> text = CommandTemplate(cameraKind, command);
  if (!text) return std::nullopt;
  return ExpandTemplate(*text, mode, address, static_cast<uint8_t>(speed));
}

bool IsPdMove(int command) { return command == 54 || command == 55 || command == 57 || command == 58; }

}  // namespace

int WritePtzPan(DeviceWriter& writer, const int32_t& pan) {
  return writer.Write(Format("user/PTZ.cgi?action=set&Mode=4&info=location&LocationP=%d", pan));
}

int WritePtzLocation(DeviceWriter& writer, const DvrPtzLocationRecord& location) {
  return writer.Write(
      Format("user/PTZ.cgi?action=set&Mode=2&info=location&LocationP=%d&LocationT=%d&LocationZ=%d&LocationF=%d",
             location.pan, location.tilt, location.zoom, location.focus));
}

int WritePtzPoint(DeviceWriter& writer, DvrPtzPointWrite& point) {
  if (point.channel > DVR_CHANNELS) return 0;
  // A flipped picture shows the camera's view mirrored both ways.
  bool flipped = false;
  {
    dvr::MutexLock lock(writer.session().dataLock());
    flipped = writer.session().record().login.imageFlip != 0;
  }
  if (flipped) {
    point.x = static_cast<int32_t>(int64_t{point.referenceWidth} - point.x);
    point.y = static_cast<int32_t>(int64_t{point.referenceHeight} - point.y);
  }
  if (point.channel < 1) {
    std::string path = Format("user/PTZ.cgi?action=set&info=coordinates&PointX=%d&PointY=%d&Resolution=%dx%d",
                              point.x, point.y, point.referenceWidth, point.referenceHeight);
    if (point.zoomDirection < 0) AppendFormat(path, "&ZoomWidth=%d&Direction=zoom_out", point.zoomWidth);
    if (point.zoomDirection > 0) AppendFormat(path, "&ZoomWidth=%d&Direction=zoom_in", point.zoomWidth);
    return writer.Write(path);
  }

  // A PTZ camera behind a DVR: the point on the picture as it arrives.
  DvrLiveSession& record = writer.session().record();
  const int32_t width = AtomicField(record.frameWidth).load();
  const int32_t height = AtomicField(record.frameHeight).load();
  const DvrConnectBlock* connect = writer.connect();
  if (width <= 0 || height <= 0 || point.referenceWidth <= 0 || point.referenceHeight <= 0 || connect == nullptr) {
    return 0;
  }
  const int64_t x = int64_t{width} * point.x / point.referenceWidth;
  const int64_t y = int64_t{height} * point.y / point.referenceHeight;
  if (x > std::numeric_limits<int>::max() || y > std::numeric_limits<int>::max()) return 0;
  std::optional<std::string> data = CoordinateCommand(static_cast<int>(x), static_cast<int>(y), width, height,
                                                      connect->channels[point.channel].ptzAddress);
  return data && SendSerial(writer, point.channel, DVR_INSTRUCT_WRITE, *data) ? 1 : 0;
}

int WriteSerialCommand(DeviceWriter& writer, const DvrSerialCommandWrite& request) {
  const DvrConnectBlock* connect = writer.connect();
  const int channel = request.channel;
  const int command = request.command;
  const int instructKind = request.instructKind;
  if (connect == nullptr || channel > DVR_CHANNELS || instructKind < DVR_INSTRUCT_WRITE ||
      instructKind > DVR_INSTRUCT_LIMIT) {
    return 0;
  }
  // Commands 56 and 80 go at the lowest speed.
  const bool slowOnly = command == 80 || command == 56;
  int cameraKind, address, speed, mode = 0;
  if (channel >= 1) {
    cameraKind = connect->channels[channel].cameraKind;
    address = connect->channels[channel].ptzAddress;
    const bool limit = instructKind == DVR_INSTRUCT_LIMIT;
    speed = limit ? 64 : request.speed;
    if ((speed >= 2 || limit) && slowOnly) speed = 1;
    // The presets of a P-D camera: the store flag picks the frame that stores.
    if (cameraKind == kPdCameraKind && command >= 0 && command <= 15 && request.storeFlag != 0) mode = 1;
  } else {
    cameraKind = connect->ownCameraKind;
    address = connect->ownPtzAddress;
    speed = slowOnly && request.speed > 1 ? 1 : request.speed;
  }
  std::optional<std::string> data = Expand(cameraKind, command, mode, address, speed);
  if (!data || !SendSerial(writer, channel, instructKind, *data)) return 0;

  // A P-D camera keeps moving until told to stop: follow a written move with
  // the stop command. Its outcome does not change the result.
  if (channel >= 1 && cameraKind == kPdCameraKind && instructKind == DVR_INSTRUCT_WRITE && IsPdMove(command)) {
    if (std::optional<std::string> stop = Expand(kPdCameraKind, kStopCommand, 0, address, 1)) {
      SendSerial(writer, channel, DVR_INSTRUCT_WRITE, *stop);
    }
  }
  return 1;
}

int WritePtzCalibration(DeviceWriter& writer, const int32_t& step) {
  static constexpr const char* kSteps[] = {"user/PTZ.cgi?action=set&calibration=start",
                                           "user/PTZ.cgi?action=set&calibration=storage",
                                           "user/PTZ.cgi?action=set&calibration=exit"};
  if (step < 1 || step > 3) return 0;
  return writer.Write(kSteps[step - 1]);
}

int WriteDvrKey(DeviceWriter& writer, const DvrDvrKeyWrite& key) {
  // Key 255 switches the DVR's remote control; other keys are serial commands
  // for the DVR's own controller.
  if (key.key == 255) {
    return writer.Write(key.value != 0 ? "supervisor/NetworkBk.cgi?action=retr&command=on"
                                       : "supervisor/NetworkBk.cgi?action=retr&command=off");
  }
  const DvrConnectBlock* connect = writer.connect();
  if (connect == nullptr) return 0;
  std::optional<std::string> data = Expand(connect->ownCameraKind, key.key, 0, connect->ownPtzAddress, 0);
  return data && SendSerial(writer, 0, DVR_INSTRUCT_WRITE, *data) ? 1 : 0;
}

int WriteDvrChannel(DeviceWriter& writer, const int32_t& channel) {
  return writer.Write(Format("user/Image.cgi?action=set&channel=%d", channel));
}

}  // namespace onwatch
