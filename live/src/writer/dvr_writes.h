// Write codes of a DVR channel's motion detection (also a camera's) and of the
// device attached to a DVR channel.
#pragma once

#include "live/src/writer/device_writer.h"

namespace onwatch {

// Code 20: the record is a DvrDvrConfig for a DVR, a DvrCameraConfig for a camera.
int WriteMotionDetection(DeviceWriter& writer, void* record);
// Code 21. After success the session's per-channel PTZ table follows what was written.
int WriteAttachedDevice(DeviceWriter& writer, const DvrDvrConfig& config);

}  // namespace onwatch
