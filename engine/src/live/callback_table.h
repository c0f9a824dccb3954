// The live library's callbacks as registered (slot 7), read by every
// receiving thread before it calls back.
#pragma once

#include "dvr/stream_engine.h"
#include "engine/src/util/guarded_value.h"

namespace dvrengine {

using CallbackTable = GuardedValue<DvrLiveCallbacks>;

}  // namespace dvrengine
