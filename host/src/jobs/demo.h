// `dvrview demo`: the whole live side on one machine. A simulated DVR is
// started, a fresh log database made, and the viewer logs in to four of its
// channels, shows and snapshots their pictures, reads and writes the
// configuration, moves a PTZ camera, records, rides out a connection loss
// and prints what it logged - then stops everything and sums up each step.
#pragma once

#include <filesystem>
#include <optional>

#include "host/src/report/reporter.h"

namespace dvrview {

struct DemoOptions {
  std::filesystem::path libraryFolder;
  // Where snapshots, recordings and the log database go; a new folder under
  // the temporary folder when not given. Kept afterwards.
  std::optional<std::filesystem::path> folder;
  int channels = 4;
  double liveSeconds = 4;
  double recordSeconds = 3;
};

// The exit status: 0 only when every step succeeded.
int RunDemo(const DemoOptions& options, Reporter& reporter);

}  // namespace dvrview
