// The options a host sets on a playback engine, read as a whole by each open
// and download start.
#pragma once

#include "dvr/engine.h"
#include "engine/src/net/timeouts.h"

namespace dvrengine {

struct PlaybackSettings {
  Timeouts timeouts;
  int pixelFormat = DVR_PIXEL_BGRA32;
};

}  // namespace dvrengine
