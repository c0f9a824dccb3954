// Write codes of a PTZ camera's presets and cruise tours.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/writer/device_writer.h"

namespace onwatch {

int DeletePreset(DeviceWriter& writer, const DvrPreset& preset);                // 22
int AddPreset(DeviceWriter& writer, const DvrPreset& preset);                   // 23
int InsertPreset(DeviceWriter& writer, const DvrPreset& preset);                // 24
int UpdatePreset(DeviceWriter& writer, const DvrPreset& preset);                // 25
int DeleteAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor);     // 26
int AddAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor);        // 27
int InsertAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor);     // 28
int UpdateAnchor(DeviceWriter& writer, const DvrCruiseAnchorWrite& anchor);     // 29
// 30: the cruise settings, then the names of further changed sequences.
int WriteCruise(DeviceWriter& writer, const DvrCameraConfig& camera);

}  // namespace onwatch
