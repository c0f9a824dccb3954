// The subcommands of dvrview, each declared on the command line with its
// options and run after parsing. Later subcommands (playback, downloads, a
// web page) join the list the same way, over the same core.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

#include "host/src/cli/options.h"

namespace dvrview {

// A declared subcommand: its parser, and what runs when it was chosen (the
// exit status).
struct Command {
  CLI::App* app;
  std::function<int()> run;
};

Command AddDemoCommand(CLI::App& app, const GlobalOptions& global);
Command AddLiveCommand(CLI::App& app, const GlobalOptions& global);
Command AddConfigCommand(CLI::App& app, const GlobalOptions& global);
Command AddPtzCommand(CLI::App& app, const GlobalOptions& global);
Command AddRecordCommand(CLI::App& app, const GlobalOptions& global);
Command AddLogCommand(CLI::App& app, const GlobalOptions& global);

}  // namespace dvrview
