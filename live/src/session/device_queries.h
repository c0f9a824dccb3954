// The device queries made at login: the title settings of cameras and of the
// titled DVRs (the picture overlay needs them), and the extra option block.
#pragma once

#include "live/src/state/engine.h"
#include "live/src/state/session.h"

namespace onwatch {

// Queries by device type; a query that fails leaves the defaults. False only
// when memory for a device block cannot be had.
bool QueryLoginSettings(Session& session, const Engine& engine);

}  // namespace onwatch
