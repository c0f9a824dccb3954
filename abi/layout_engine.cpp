// Layout of the records of dvr/engine.h: neither holds an address, so both
// targets give these sizes and offsets.
#include <cstddef>

#include "dvr/engine.h"

static_assert(sizeof(DvrDiscoveredDevice) == 132);
static_assert(offsetof(DvrDiscoveredDevice, port) == 64);
static_assert(offsetof(DvrDiscoveredDevice, deviceType) == 66);
static_assert(offsetof(DvrDiscoveredDevice, name) == 68);
static_assert(sizeof(DvrEngineSessionStats) == 80);
static_assert(offsetof(DvrEngineSessionStats, losses) == 40);
static_assert(offsetof(DvrEngineSessionStats, threadNs) == 72);
