// dvrview: the viewer's command-line host. Parses the command line, runs
// the chosen subcommand, and turns any failure into a message and a
// non-zero exit status (2 for a wrong command line, 1 for everything else).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/report/json_text.h"

namespace {

// The reason on standard error, and for scripts also as a JSON line.
int Fail(const dvrview::GlobalOptions& global, const std::string& message) {
  if (global.json) {
    std::printf("%s\n", dvrview::JsonObject().Add("type", "error").Add("text", message).Text().c_str());
  }
  std::fflush(stdout);
  std::fprintf(stderr, "dvrview: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dvrview;
  CLI::App app{"dvrview: watch, configure, move and record DVRs and IP cameras through the viewer's libraries"};
  app.fallthrough();
  app.require_subcommand(1);
  GlobalOptions global;
  AddGlobalOptions(app, global);
  const std::vector<Command> commands = {
      AddDemoCommand(app, global),   AddLiveCommand(app, global),   AddConfigCommand(app, global),
      AddPtzCommand(app, global),    AddRecordCommand(app, global), AddLogCommand(app, global),
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : 2;
  }
  WatchInterrupts();
  try {
    for (const Command& command : commands) {
      if (command.app->parsed()) {
        const int status = command.run();
        return Interrupted() ? 130 : status;
      }
    }
  } catch (const HostError& error) {
    return Fail(global, error.what());
  } catch (const std::exception& error) {
    return Fail(global, std::string("unexpected failure: ") + error.what());
  }
  return 2;
}
