// Write codes that move PTZ cameras and drive DVRs: positions, calibration,
// serial commands relayed by a DVR to the camera on a channel or to its own
// controller, DVR keys and the DVR's channel view.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

// The camera kind of a P-D protocol camera on a DVR channel.
inline constexpr int kPdCameraKind = 18;

int WritePtzPan(DeviceWriter& writer, const int32_t& pan);                           // 2
int WritePtzLocation(DeviceWriter& writer, const DvrPtzLocationRecord& location);    // 3
// 4: with the session's picture flipped, x and y are flipped in the caller's record.
int WritePtzPoint(DeviceWriter& writer, DvrPtzPointWrite& point);                    // 4
int WriteSerialCommand(DeviceWriter& writer, const DvrSerialCommandWrite& command);  // 5
int WritePtzCalibration(DeviceWriter& writer, const int32_t& step);                  // 6
int WriteDvrKey(DeviceWriter& writer, const DvrDvrKeyWrite& key);                    // 7
int WriteDvrChannel(DeviceWriter& writer, const int32_t& channel);                   // 8

}  // namespace onwatch
