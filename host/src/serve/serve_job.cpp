// Starting the host and the server, and running the host's thread.
#include "host/src/serve/serve_job.h"

#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/jobs/work_folder.h"
#include "host/src/serve/web_server.h"

namespace dvrview {

namespace {

// The host's thread waits this long for a message before it looks at the
// page's work again: what bounds how soon an action starts.
constexpr std::chrono::milliseconds kPageWorkWait{5};

// Looks only at the address as text, without resolving it, and decides nothing but whether
// RunServe prints its warning.
bool IsLoopback(const std::string& address) { return address.starts_with("127.") || address == "::1" || address == "localhost"; }

}  // namespace

int RunServe(const ServeOptions& options, Reporter& reporter) {
  // Read first, so that a mistake in the configuration ends the run before a folder or a database
  // is made.
  const std::vector<ServedDevice> devices = options.config ? ReadDeviceList(*options.config) : std::vector<ServedDevice>{};
  const std::filesystem::path folder = options.folder ? *options.folder : NewTemporaryFolder("dvrview-serve");
  std::filesystem::create_directories(folder);
  HostOptions hostOptions;
  hostOptions.libraryFolder = options.libraryFolder;
  hostOptions.libraries.database =
      std::filesystem::exists(folder / kLogDatabaseFile) ? folder / kLogDatabaseFile : CreateLogDatabase(folder);
  // The viewer and the player below are built on this host, so it is declared before them and
  // destroyed after them.
  Host host(hostOptions);
  host.libraries().SetRecordFolder(folder / "recordings");
  reporter.Say("folder", "folder: " + folder.string() + " (the log database and the recordings)",
               JsonObject().Add("path", folder.string()));

  WebViewer viewer(host);
  WebPlayer player(host, folder / "downloads");
  for (const ServedDevice& device : devices) {
    // A device that cannot be added is reported and passed over; the others are still served.
    try {
      viewer.AddDevice(device);
      reporter.Say("device", "device: " + device.login.device.text() + ", " + std::to_string(device.channels.size()) +
                                 (device.channels.size() == 1 ? " channel" : " channels"),
                   JsonObject().Add("device", device.login.device.text()));
    } catch (const HostError& error) {
      reporter.Say("device", "device: " + device.login.device.text() + " not shown: " + error.what(),
                   JsonObject().Add("device", device.login.device.text()).Add("error", error.what()));
    }
  }

  // Declared outside the server's block, as the server is given both the tasks and the token and
  // must be gone before they are.
  HostTasks tasks;
  const AccessToken token;
  {
    WebServer server(viewer, player, tasks, token, options.address, options.port);
    // An address with colons needs brackets in a URL, so "::1" is shown as "[::1]".
    const std::string shown = options.address.find(':') != std::string::npos ? "[" + options.address + "]" : options.address;
    // The port is asked of the server, because options.port may be 0 for a free one.
    const std::string url = "http://" + shown + ":" + std::to_string(server.port()) + "/?token=" + token.text();
    if (!IsLoopback(options.address)) {
      reporter.Say("warning", "warning: " + options.address + " is reachable from other machines; the token is all that keeps them out",
                   JsonObject().Add("address", options.address));
    }
    reporter.Say("serve", "open " + url, JsonObject().Add("url", url).Add("port", server.port()));
    while (!Interrupted()) {
      // Each round pumps the libraries and gives their events to the player, then runs the page's
      // work on this same thread. A long piece of work therefore holds up the pumping too.
      for (const HostEvent& event : viewer.Pump(kPageWorkWait)) player.Take(event);
      tasks.RunQueued();
    }
    // Comes before the server's end: nobody runs the queue any more, so requests still waiting in
    // Call are told at once instead of waiting out their limit.
    tasks.Close();
  }
  return 0;
}

}  // namespace dvrview
