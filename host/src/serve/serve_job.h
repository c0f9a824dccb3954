// `dvrview serve`: the host as a web server for one person's browser. The
// host's own thread pumps the libraries' messages and runs what the page
// asks for; the web server's threads only hand work to it and stream the
// tiles' pictures from the picture board.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/src/core/host.h"
#include "host/src/report/reporter.h"

namespace dvrview {

struct ServeOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: a free port
  std::optional<std::filesystem::path> config;
  // Where the log database and the recordings are; a new temporary folder
  // when none is named. A database already there is used.
  std::optional<std::filesystem::path> folder;
  std::filesystem::path libraryFolder;
};

// Runs until an interrupt; the exit status.
int RunServe(const ServeOptions& options, Reporter& reporter);

}  // namespace dvrview
