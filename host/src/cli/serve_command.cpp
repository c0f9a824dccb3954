// dvrview serve.
#include "host/src/cli/commands.h"
#include "host/src/serve/serve_job.h"

namespace dvrview {

// Registers the serve subcommand and pairs it with the action that runs it. The option values live
// in shared pointers because the parser writes through them after this function has returned; the
// action captures copies of the pointers and so keeps the values alive. global is captured by
// reference and must outlive the returned Command.
Command AddServeCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<ServeOptions>();
  auto config = std::make_shared<std::string>();
  auto folder = std::make_shared<std::string>();
  CLI::App* serve = app.add_subcommand(
      "serve",
      "the viewer in a browser: live tiles, PTZ, settings, recording, playback, downloads and the log tables on a "
      "local web page; prints the page's address with its access token and runs until Ctrl-C");
  serve->add_option("--port", options->port, "the port to listen on (default: a free one)")->check(CLI::Range(0, 65535));
  serve->add_option("--bind", options->address, "the address to listen on; other than loopback, other machines can reach it")
      ->capture_default_str();
  serve->add_option("--config", *config, "a file of devices to show (see host/README.md); one with a password must be chmod 600");
  serve->add_option("--folder", *folder, "where the log database and the recordings are (default: a new folder under the temporary folder)");
  return {serve, [options, config, folder, &global] {
            options->libraryFolder = global.Libraries();
            // An option not given leaves its string empty, and the matching field then keeps the
            // value ServeOptions started with.
            if (!config->empty()) options->config = *config;
            if (!folder->empty()) options->folder = std::filesystem::absolute(*folder);
            return RunServe(*options, *global.MakeReporter());
          }};
}

}  // namespace dvrview
