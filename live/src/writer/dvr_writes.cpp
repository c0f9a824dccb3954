// The writes of a channel's motion detection and of the device attached to a DVR channel.
#include "live/src/writer/dvr_writes.h"

#include <span>

#include "live/src/state/device_types.h"
#include "live/src/writer/query_format.h"

namespace onwatch {

namespace {

// "<key>=" followed by the values in lower-case hexadecimal separated by ",".
void AppendMask(std::string& path, std::string_view key, std::span<const int32_t> values) {
  path += key;
  for (size_t i = 0; i < values.size(); ++i) AppendFormat(path, i + 1 < values.size() ? "%x," : "%x", values[i]);
}

int WriteDvrDetection(DeviceWriter& writer, const DvrDvrConfig& config) {
  const int c = config.detectionWriteChannel;
  const int32_t selection = config.detectionWriteSelection;
  if (c < 1 || c > DVR_CHANNELS || (selection & 0x7F) == 0) return 0;
  const DvrMotionDetection& d = config.detection[c - 1];
  std::string path = kConfigSet;
  if (selection & 0x1) AppendFormat(path, d.detect ? "&DVR.Detection.CH%d.Detect=ON" : "&DVR.Detection.CH%d.Detect=OFF", c);
  if (selection & 0x2) AppendFormat(path, "&DVR.Detection.CH%d.LS=%d", c, d.ls);
  if (selection & 0x4) AppendFormat(path, "&DVR.Detection.CH%d.SS=%d", c, d.ss);
  if (selection & 0x8) {
    // The large titled DVRs call the threshold by its name.
    const bool named = device_types::IsLargeTitledDvr(writer.deviceType());
    AppendFormat(path, named ? "&DVR.Detection.CH%d.Threshold=%d" : "&DVR.Detection.CH%d.TS=%d", c, d.ts);
  }
  if (selection & 0x10) AppendFormat(path, "&DVR.Detection.CH%d.RE=%d", c, d.re);
  if (selection & 0x20) {
    static constexpr const char* kAlarms[] = {"&DVR.Detection.CH%d.Alarm=N.C.", "&DVR.Detection.CH%d.Alarm=N.O.",
                                              "&DVR.Detection.CH%d.Alarm=OFF"};
    if (d.alarm >= 0 && d.alarm <= 2) AppendFormat(path, kAlarms[d.alarm], c);
  }
  if (selection & 0x40) AppendMask(path, Format("&DVR.Detection.CH%d.MaskArea=", c), d.maskArea);
  return writer.Write(path);
}

int WriteCameraDetection(DeviceWriter& writer, const DvrCameraConfig& camera) {
  const int32_t selection = camera.detectionWriteSelection;
  if ((selection & 0x7) == 0) return 0;
  std::string path = kConfigSet;
  if (selection & 0x1) {
    // Cameras of types 22, 23 and 32 have a smaller mask grid.
    const unsigned type = writer.deviceType();
    const size_t count = device_types::HasSmallMotionGrid(type) ? 38 : 50;
    AppendMask(path, "&Camera.Detection.MaskArea=", std::span(camera.detectionMaskArea).first(count));
  }
  if (selection & 0x2) AppendFormat(path, "&Camera.Detection.Sensitivity=%d", camera.detectionSensitivity);
  if (selection & 0x4) AppendFormat(path, "&Camera.Detection.LS=%d", camera.detectionLs);
  return writer.Write(path);
}

// The camera kinds of the per-channel table for the three PTZ protocols.
constexpr uint8_t kProtocolCameraKinds[] = {18, 11, 28};  // P-D, NORMAL, ZRP450
constexpr const char* kRates[] = {"2400", "9600", "19200", "38400", "57600", "115200"};

}  // namespace

int WriteMotionDetection(DeviceWriter& writer, void* record) {
  const unsigned type = writer.deviceType();
  if (device_types::IsDvr(type)) return WriteDvrDetection(writer, *static_cast<const DvrDvrConfig*>(record));
  if (device_types::IsCamera(type)) return WriteCameraDetection(writer, *static_cast<const DvrCameraConfig*>(record));
  return 0;
}

int WriteAttachedDevice(DeviceWriter& writer, const DvrDvrConfig& config) {
  const int c = config.deviceWriteChannel;
  const int32_t selection = config.deviceWriteSelection;
  if (c < 1 || c > DVR_CHANNELS || (selection & 0xF) == 0) return 0;
  const DvrAttachedDevice& device = config.devices[c - 1];
  const bool protocolKnown = device.protocol >= 0 && device.protocol <= 2;
  const bool rateKnown = device.rate >= 0 && device.rate <= 5;
  std::string path = kConfigSet;
  if (selection & 0x1) {
    AppendFormat(path, device.deviceType == 0 ? "&DVR.Device.CH%d.DeviceType=CAMERA" : "&DVR.Device.CH%d.DeviceType=PTZ",
                 c);
  }
  if (selection & 0x2) AppendFormat(path, "&DVR.Device.CH%d.ID=%d", c, device.id);
  if ((selection & 0x4) && protocolKnown) {
    static constexpr const char* kProtocols[] = {"&DVR.Device.CH%d.Protocol=P-D", "&DVR.Device.CH%d.Protocol=NORMAL",
                                                 "&DVR.Device.CH%d.Protocol=ZRP450"};
    AppendFormat(path, kProtocols[device.protocol], c);
  }
  if ((selection & 0x8) && rateKnown) AppendFormat(path, "&DVR.Device.CH%d.Rate=%s", c, kRates[device.rate]);
  if (!writer.Write(path)) return 0;

  // The session's table of channel c follows: its camera kind (which picks the
  // serial command templates), its PTZ address and its baud rate code. Values
  // the device was not sent leave the table as it was.
  {
    Session& session = writer.session();
    dvr::MutexLock lock(session.dataLock());
    if (DvrConnectBlock* kept = session.keptConnect()) {
      DvrConnectChannel& channel = kept->channels[c];
      if (selection & 0x5) {
        if (device.deviceType == 0) {
          channel.cameraKind = 0;
        } else if (protocolKnown) {
          channel.cameraKind = kProtocolCameraKinds[device.protocol];
        }
      }
      if ((selection & 0x2) && device.id >= 0 && device.id <= 255) channel.ptzAddress = static_cast<uint8_t>(device.id);
    }
    if ((selection & 0x8) && rateKnown) AtomicField(session.record().ptzBaudRates[c - 1]).store(device.rate);
  }
  return 1;
}

}  // namespace onwatch
