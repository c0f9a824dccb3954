// The playback operation table of the engine objects this library makes.
#pragma once

#include "dvr/stream_engine.h"

namespace dvrengine {

extern const DvrPlaybackEngineVtbl kPlaybackEngineTable;

}  // namespace dvrengine
