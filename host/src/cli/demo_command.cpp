// dvrview demo.
#include "host/src/cli/commands.h"
#include "host/src/jobs/demo.h"

namespace dvrview {

// Declares the demo subcommand and leaves the work to RunDemo, whose result becomes the exit
// status. Parsing writes into two shared objects after this function has returned; the callback
// holds both, completes the options and passes them on. The global options are held by reference
// and must outlive the command.
Command AddDemoCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<DemoOptions>();
  auto folder = std::make_shared<std::string>();
  CLI::App* demo = app.add_subcommand(
      "demo",
      "the whole live side on this machine: starts dvrsim, logs in to four channels, shows and snapshots their "
      "pictures, reads and writes the configuration, moves a PTZ camera, records, rides out a connection loss and "
      "prints the log database; exits 0 only when every step succeeded");
  demo->add_option("--folder", *folder, "where snapshots, recordings and the log database go (default: a new folder under the temporary folder)");
  demo->add_option("--channels", options->channels, "channels to log in to")->check(CLI::Range(1, 15))->capture_default_str();
  demo->add_option("--seconds", options->liveSeconds, "seconds of live pictures")->check(CLI::Range(1.0, 30.0))->capture_default_str();
  demo->add_option("--record-seconds", options->recordSeconds, "seconds of recording")->check(CLI::Range(1.0, 30.0))->capture_default_str();
  return {demo, [options, folder, &global] {
            options->libraryFolder = global.Libraries();
            // Without --folder the options keep their own default folder; a relative one is
            // resolved against the current directory when the command runs.
            if (!folder->empty()) options->folder = std::filesystem::absolute(*folder);
            return RunDemo(*options, *global.MakeReporter());
          }};
}

}  // namespace dvrview
