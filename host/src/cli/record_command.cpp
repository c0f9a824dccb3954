// dvrview record.
#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/recording.h"
#include "host/src/jobs/watcher.h"

namespace dvrview {

namespace {

// Records channels 1..N of a device into a folder for a set time and then lists the files.
// RunRecord sets the folder, logs in, starts recording, watches while the status shows the growing
// size, stops and reports. The order matters: the folder is set before recording starts, and the
// files are listed only after it has stopped.
struct RecordOptions {
  DeviceOptions device;
  double seconds = 0;
  std::string folder;
  int channels = 1;
  std::string database;
};

int RunRecord(const RecordOptions& options, const GlobalOptions& global) {
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  LibraryOptions libraries = DatabaseLibraryOptions(options.database);
  // Recording plays nothing back, so that part is left out of the Host.
  libraries.playback = false;
  Host host({global.Libraries(), libraries});
  const std::filesystem::path folder = std::filesystem::absolute(options.folder);
  host.libraries().SetRecordFolder(folder);
  std::vector<int> channels;
  for (int c = 1; c <= options.channels; ++c) channels.push_back(c);
  // Taken before the logins and on the clock of file times, so that it can mark off the files this
  // run writes.
  const auto since = std::filesystem::file_time_type::clock::now();
  // Manual mode leaves the start to the StartRecording call below, after the logins.
  LoginChannels(host, *reporter, login, channels, RecordingMode::kManual);
  StartRecording(host, *reporter);
  Watcher watcher(host, *reporter);
  watcher.SetRecordingSize([&] { return std::optional<uint64_t>(RecordedBytes(host)); });
  // Fractions of a second count: 0.5, the smallest value the parser takes, becomes 500 ms.
  watcher.Watch(std::chrono::milliseconds(static_cast<int64_t>(options.seconds * 1000)));
  watcher.SetRecordingSize(nullptr);
  reporter->EndStatus();
  StopRecording(host, *reporter);
  ReportRecordingFiles(*reporter, folder, since);
  return 0;
}

}  // namespace

// The closure shares ownership of options, which the parser fills after this function returns;
// global is only referenced and must outlive the Command.
Command AddRecordCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record", "record a device's channels for S seconds into DIR, then list the files with their sizes and index records");
  AddDeviceOptions(*record, options->device);
  record->add_option("--seconds", options->seconds, "how long to record")->required()->check(CLI::Range(0.5, 86400.0));
  record->add_option("folder", options->folder, "the recording folder DIR")->required();
  record->add_option("--channels", options->channels, "record channels 1..N")->check(CLI::Range(1, 16))->capture_default_str();
  AddDatabaseOption(*record, options->database, false);
  return {record, [options, &global] { return RunRecord(*options, global); }};
}

}  // namespace dvrview
