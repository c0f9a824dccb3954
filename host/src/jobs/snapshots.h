// The snapshots of a live view: the latest picture of each session as a PNG,
// and one contact sheet of them all, each announced as "snapshot: PATH".
#pragma once

#include <filesystem>
#include <vector>

#include "host/src/core/host.h"
#include "host/src/report/reporter.h"

namespace dvrview {

// Writes into folder (made when missing): session-N.png for every session
// that has shown a picture, and contact-sheet.png of them. The paths
// written; HostError when a file cannot be written or no session has a
// picture.
std::vector<std::filesystem::path> WriteSnapshots(Host& host, Reporter& reporter, const std::filesystem::path& folder);

}  // namespace dvrview
