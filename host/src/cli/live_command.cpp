// dvrview live.
#include <cinttypes>

#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/device_login.h"
#include "host/src/jobs/snapshots.h"
#include "host/src/jobs/watcher.h"

namespace dvrview {

namespace {

// Logs in to channels 1..N of a device, lets their pictures run for a set time and reports how
// many each session received. RunLive first hands any replacement stream URLs to the engine, then
// logs in, watches, writes the snapshots if a folder was named, and counts. The Host owns the
// sessions and the picture counts, which are read after the watch has ended. The exit status tells
// a script whether a channel stayed without pictures.
struct LiveOptions {
  DeviceOptions device;
  int channels = 1;
  double seconds = 5;
  std::string snapshotFolder;
  std::vector<std::string> streams;
  bool events = false;
  std::string database;
};

// A URL as it may be shown: without the user and password it may carry.
std::string WithoutCredentials(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t hostStart = scheme + 3;
  const size_t at = url.find('@', hostStart), slash = url.find('/', hostStart);
  if (at == std::string::npos || (slash != std::string::npos && at > slash)) return url;
  return url.substr(0, hostStart) + url.substr(at + 1);
}

int RunLive(const LiveOptions& options, const GlobalOptions& global) {
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  HostOptions hostOptions{global.Libraries(), DatabaseLibraryOptions(options.database)};
  Host host(hostOptions);
  std::vector<int> channels;
  for (int c = 1; c <= options.channels; ++c) channels.push_back(c);
  // The URLs are matched to channels by position, so this bound keeps channels[i] in range below:
  // two URLs with --channels 1 end here.
  if (options.streams.size() > channels.size()) throw HostError("more --stream URLs than channels");
  for (size_t i = 0; i < options.streams.size(); ++i) {
    // The stream URLs are set before LoginChannels starts the sessions they apply to. Any result
    // other than 1 counts as a refusal and ends the command before a login.
    if (host.modules().engine.DvrLiveEngineSetStreamUrl(host.libraries().engine(), login.device.host.c_str(),
                                                        login.device.port, channels[i], options.streams[i].c_str()) != 1) {
      throw HostError("the engine does not take the stream " + WithoutCredentials(options.streams[i]) +
                      " (rtsp:// or http://, under 2048 bytes)");
    }
    reporter->Say("stream",
                  "stream: channel " + std::to_string(channels[i]) + " shows " + WithoutCredentials(options.streams[i]),
                  JsonObject().Add("channel", channels[i]).Add("url", WithoutCredentials(options.streams[i])));
  }
  LoginChannels(host, *reporter, login, channels, RecordingMode::kNever);
  if (options.events) {
    const SessionInfo events = LoginForEvents(host, *reporter, login);
    host.sessions().Run(events.number);
  }
  Watcher watcher(host, *reporter);
  // Seconds may be fractional, so they are turned into whole milliseconds: 2.5 becomes 2500.
  watcher.Watch(std::chrono::milliseconds(static_cast<int64_t>(options.seconds * 1000)));
  reporter->EndStatus();
  if (!options.snapshotFolder.empty()) WriteSnapshots(host, *reporter, options.snapshotFolder);
  int status = 0;
  for (const SessionInfo& session : host.sessions().sessions()) {
    // Status-only sessions are left out, so they neither print a count nor turn the exit status to
    // 1.
    if (session.statusOnly) continue;
    const uint64_t pictures = host.pictures().Count(session.number);
    char rate[32];
    // The divisor is the requested time, not a measured one: 125 pictures with --seconds 5 give
    // 25.0. The option's lower limit of 0.1 keeps it from being zero.
    std::snprintf(rate, sizeof rate, "%.1f", double(pictures) / options.seconds);
    reporter->Say("pictures",
                  "session " + std::to_string(session.number) + ", channel " + std::to_string(session.channel) + ": " +
                      std::to_string(pictures) + " pictures, " + rate + " a second",
                  JsonObject().Add("session", session.number).Add("channel", session.channel).Add("pictures", pictures));
    // One session without a picture is enough for exit status 1, and the loop still reports the
    // remaining ones.
    if (pictures == 0) status = 1;
  }
  return status;
}

}  // namespace

// The closure shares ownership of options because the parser fills them only after this function
// has returned; global must outlive the Command.
Command AddLiveCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<LiveOptions>();
  CLI::App* live = app.add_subcommand("live", "log in to a device's channels and show their pictures");
  AddDeviceOptions(*live, options->device);
  live->add_option("--channels", options->channels, "log in to channels 1..N")->check(CLI::Range(1, 16))->capture_default_str();
  live->add_option("--seconds", options->seconds, "how long to watch")->check(CLI::Range(0.1, 86400.0))->capture_default_str();
  live->add_option("--snapshot", options->snapshotFolder, "write the last picture of each session and a contact sheet as PNG into DIR");
  live->add_option("--stream", options->streams,
                   "an rtsp:// or http:// stream that replaces the pictures of channel 1 (given again: channel 2, ...)");
  live->add_flag("--events", options->events, "also log in a session for the device's event notices");
  AddDatabaseOption(*live, options->database, false);
  return {live, [options, &global] { return RunLive(*options, global); }};
}

}  // namespace dvrview
