// Layout of the records of dvr/engine.h: none holds an address, so both
// targets give these sizes and offsets.
#include <cstddef>

#include "dvr/engine.h"
#include "dvr/rewindor.h"

static_assert(sizeof(DvrDiscoveredDevice) == 132);
static_assert(offsetof(DvrDiscoveredDevice, port) == 64);
static_assert(offsetof(DvrDiscoveredDevice, deviceType) == 66);
static_assert(offsetof(DvrDiscoveredDevice, name) == 68);
static_assert(sizeof(DvrEngineSessionStats) == 80);
static_assert(offsetof(DvrEngineSessionStats, losses) == 40);
static_assert(offsetof(DvrEngineSessionStats, threadNs) == 72);
static_assert(sizeof(DvrEnginePlayerStats) == 80);
static_assert(offsetof(DvrEnginePlayerStats, readNs) == 40);
static_assert(offsetof(DvrEnginePlayerStats, threadNs) == 72);

// The download request is the playback library's, whose two fields it reads
// lie where the engine's layout has them.
static_assert(sizeof(DvrEngineDownloadRequest) == 432);
static_assert(offsetof(DvrEngineDownloadRequest, httpPort) == 64);
static_assert(offsetof(DvrEngineDownloadRequest, userName) == 68);
static_assert(offsetof(DvrEngineDownloadRequest, password) == 100);
static_assert(offsetof(DvrEngineDownloadRequest, recordingName) == 132);
static_assert(offsetof(DvrEngineDownloadRequest, startTime) == 148);
static_assert(offsetof(DvrEngineDownloadRequest, targetPath) == offsetof(RewindorDownloadRequest, targetPath));
static_assert(offsetof(DvrEngineDownloadRequest, show) == offsetof(RewindorDownloadRequest, show));
static_assert(sizeof(DvrEngineDownloadRequest) == sizeof(RewindorDownloadRequest));
