// Downloads from a dvrsim for the tests: the name its search list gives a
// recording, and the download request for it.
#pragma once

#include <string>

#include "dvr/engine.h"
#include "engine/tests/support/sim_device.h"

namespace dvrengine::testing {

// The name of the first recording the device's search list names; empty without one.
std::string FirstRecordingName(const SimDevice& sim);

DvrEngineDownloadRequest MakeDownloadRequest(const SimDevice& sim, const std::string& name,
                                             const std::string& targetPath, bool show = false);

}  // namespace dvrengine::testing
