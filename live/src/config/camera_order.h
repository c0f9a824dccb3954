// After a camera configuration read, cameras outside the extra-option family
// get their presets in ascending number and each cruise sequence's anchors in
// the order of its anchor order list.
#pragma once

#include "dvr/onwatch.h"

namespace onwatch {

void OrderCameraPresetsAndCruises(DvrCameraConfig& camera);

}  // namespace onwatch
