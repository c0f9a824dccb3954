// The camera command block the engine takes for the cameras and DVRs it
// drives itself (see DvrCameraCommandBlock).
#pragma once

#include <cstdint>
#include <optional>

#include "dvr/onwatch.h"

namespace onwatch {

// command 0..70, DVR_PTZ_POINT_COMMAND or 255; videoWidth and videoHeight are
// the picture size the engine reported. Nothing for a point command without a
// point inside the picture (x and y in 0..1).
std::optional<DvrCameraCommandBlock> PtzCommandBlock(unsigned deviceType, int channel, int command, uint8_t speed,
                                                     const DvrPtzPoint* point, int videoWidth, int videoHeight);

// A DVR key for device types 7, 8 and 9.
DvrCameraCommandBlock DvrKeyBlock(int command);

}  // namespace onwatch
