// The live operation table of the engine objects this library makes.
#pragma once

#include "dvr/stream_engine.h"

namespace dvrengine {

extern const DvrLiveEngineVtbl kLiveEngineTable;

}  // namespace dvrengine
