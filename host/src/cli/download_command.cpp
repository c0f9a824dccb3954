// dvrview download: a recording from the device's search list into a
// folder, with a progress bar from the download's status messages and the
// files it wrote at the end.
#include <chrono>

#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/core/time_text.h"
#include "host/src/jobs/download.h"
#include "host/src/jobs/recording.h"
#include "host/src/jobs/watcher.h"

namespace dvrview {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A download that says nothing for this long has stalled (the engine's own
// time-outs end one that breaks off sooner).
constexpr auto kSilence = 30s;

// Takes the device login from the options, fetches and prints the device's search list, then
// downloads one entry of it unless only the list was wanted. Control runs straight through
// RunDownload: the chosen entry becomes a Download, and a loop feeds it the host events the
// Watcher returns until it finishes, is interrupted or stays silent too long. The status bar and
// the printed progress lines both read the Download's progress. AddDownloadCommand only declares
// the options and returns a closure that must run after parsing has filled them.
struct DownloadOptions {
  DeviceOptions device;
  std::string folder;
  std::string name;
  // 0 means --channel was not given, as the parser admits only 1 to 16.
  int channel = 0;
  bool list = false;
  std::string database;
};

void ReportList(Reporter& reporter, const std::vector<ListedRecording>& list) {
  reporter.Say("search-list", "the device lists " + std::to_string(list.size()) +
                                  (list.size() == 1 ? " recording:" : " recordings:"),
               JsonObject().Add("count", uint64_t{list.size()}));
  for (const ListedRecording& recording : list) {
    reporter.Say("listed-recording",
                 "  " + recording.name + "  channel " + std::to_string(recording.channel) + "  " + TimeText(recording.start),
                 JsonObject()
                     .Add("name", recording.name)
                     .Add("channel", recording.channel)
                     .Add("start", TimeText(recording.start)));
  }
}

int RunDownload(const DownloadOptions& options, const GlobalOptions& global) {
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  Host host({global.Libraries(), DatabaseLibraryOptions(options.database)});
  const std::vector<ListedRecording> list = ListDeviceRecordings(host, login);
  ReportList(*reporter, list);
  if (options.list) return 0;
  // An empty name and channel 0 become nullopt, so --channel 3 alone passes nullopt and 3.
  const ListedRecording recording =
      ChooseRecording(list, options.name.empty() ? std::nullopt : std::optional<std::string>(options.name),
                      options.channel > 0 ? std::optional<int>(options.channel) : std::nullopt);
  const std::filesystem::path folder = std::filesystem::absolute(options.folder);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // Taken before the Download exists and on the clock of file times, so that it can be compared
  // with the times of files written from here on.
  const auto since = std::filesystem::file_time_type::clock::now();
  Download download(host, login, recording, folder, false);
  reporter->Say("download", "download: " + recording.name + " (channel " + std::to_string(recording.channel) + ", " +
                                TimeText(recording.start) + ") into " + download.target().string(),
                JsonObject().Add("name", recording.name).Add("target", download.target().string()));
  Watcher watcher(host, *reporter);
  // The callback reads download by reference; watcher is declared after download and so is
  // destroyed first.
  watcher.SetDownload([&] {
    return std::optional<StatusLine::DownloadBar>({download.progress().percent, download.progress().file});
  });
  // No real percentage equals -1, so a first report of 0 % is printed too.
  int shownPercent = -1;
  auto heard = Clock::now();
  while (!download.finished() && !Interrupted()) {
    for (const HostEvent& event : watcher.Watch(100ms)) {
      if (!download.Take(event)) continue;
      // Only an event the download accepts restarts the silence clock; other host events pass
      // without postponing the time-out.
      heard = Clock::now();
      const DownloadProgress& progress = download.progress();
      // On a terminal the bar shows it; elsewhere one line each time it grows.
      if (progress.percent != shownPercent && reporter->style() != Reporter::Style::kTerminal) {
        shownPercent = progress.percent;
        reporter->Say("download-progress", "download: " + std::to_string(progress.percent) + " %",
                      JsonObject().Add("percent", progress.percent).Add("file", progress.file).Add("part", progress.part));
      }
    }
    // Checked after each batch of events, so a stall shows up within about one 100 ms watch after
    // the limit. The message spells out 30 s and has to change together with kSilence.
    if (Clock::now() - heard > kSilence) throw HostError("the download said nothing for 30 s");
  }
  reporter->EndStatus();
  // Tested before the failure state, so an interrupt decides the exit code even if the download
  // failed as well. 130 is the shell convention of 128 plus SIGINT's number, 2.
  if (Interrupted()) return 130;
  if (download.progress().state == DownloadState::kFailed) {
    throw HostError("the download of " + recording.name + " failed: " + download.progress().failure);
  }
  // The text names the log row only when it is above 0, while the JSON object carries logId in
  // either case.
  const int32_t row = download.Log();
  reporter->Say("download-end",
                "download: " + recording.name + " complete, " + std::to_string(download.Parts().size()) + " parts" +
                    (row > 0 ? ", download log row " + std::to_string(row) : ""),
                JsonObject().Add("name", recording.name).Add("parts", uint64_t{download.Parts().size()}).Add("logId", row));
  ReportRecordingFiles(*reporter, folder, since);
  return 0;
}

}  // namespace

// The parser writes into the fields of options, so the closure shares their ownership and keeps
// them alive until the run. global is held by reference and must outlive the returned Command.
Command AddDownloadCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<DownloadOptions>();
  CLI::App* command = app.add_subcommand(
      "download", "download a recording of the device's search list into DIR, with its progress, then list the files");
  AddDeviceOptions(*command, options->device);
  command->add_option("folder", options->folder, "the download folder DIR (made when missing)")->required();
  command->add_option("--name", options->name, "the recording's name in the search list (default: the first listed)");
  command->add_option("--channel", options->channel, "the first recording of channel C")->check(CLI::Range(1, 16));
  command->add_flag("--list", options->list, "only show the search list");
  AddDatabaseOption(*command, options->database, false);
  return {command, [options, &global] { return RunDownload(*options, global); }};
}

}  // namespace dvrview
