// dvrview config get / config set.
#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/config_query.h"
#include "host/src/jobs/settings.h"

namespace dvrview {

namespace {

// Reads or changes a device's configuration over one short session. AddConfigCommand declares get
// and set, which parse into one shared ConfigOptions, and its callback runs RunGet or RunSet. Both
// resolve the device, start a Host, log in through LoginForConfig and report through a Reporter.
// The two list functions build the help footers from the same kind of name tables that the jobs
// provide.
struct ConfigOptions {
  DeviceOptions device;
  std::string code = "all";
  int sequence = 1;
  std::vector<std::string> assignments;
};

// A session for configuration only: the default view, no pictures asked for.
SessionInfo LoginForConfig(Host& host, Reporter& reporter, const DeviceLogin& login) {
  // One channel is asked for, and front() needs at least one session in the result.
  return LoginChannels(host, reporter, login, {0}, RecordingMode::kNever, false).front();
}

int RunGet(const ConfigOptions& options, const GlobalOptions& global) {
  const std::optional<unsigned> code = FindQueryCode(options.code);
  // Thrown before the login, so a mistyped code ends the command without a session being opened.
  if (!code) throw HostError("no query code '" + options.code + "' (dvrview config get --help lists them)");
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  LibraryOptions libraries;
  libraries.playback = false;
  Host host({global.Libraries(), libraries});
  const SessionInfo session = LoginForConfig(host, *reporter, login);
  QueryContext context;
  // The context keeps only a pointer, so login must live until ReadConfig has returned.
  context.login = &login;
  context.sequence = options.sequence;
  context.channels = session.channelCount;
  const Fields fields = ReadConfig(host, session.number, *code, context);
  // The code may have been typed as a number, so its name is looked up for the report. It stays
  // empty if no entry matches, and the last match wins.
  std::string name;
  for (const QueryCodeName& entry : QueryCodeNames()) {
    if (entry.code == *code) name = entry.name;
  }
  std::vector<std::string> lines = {"query code " + std::to_string(*code) + " (" + name + "):"};
  for (const std::string& line : fields.Lines()) lines.push_back(line);
  JsonObject json;
  json.Add("code", int64_t{*code}).Add("name", name).AddRaw("values", fields.Json().Text());
  reporter->Block("config", lines, json);
  return 0;
}

int RunSet(const ConfigOptions& options, const GlobalOptions& global) {
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  LibraryOptions libraries;
  libraries.playback = false;
  Host host({global.Libraries(), libraries});
  const SessionInfo session = LoginForConfig(host, *reporter, login);
  int status = 0;
  for (const std::string& assignment : options.assignments) {
    const SettingChange change = ChangeSetting(host, session.number, assignment);
    // Compares text, not numbers: a value of "01" read back as "1" counts as not kept.
    const bool kept = change.readBack == change.value;
    reporter->Say("setting",
                  "set " + change.key + "=" + change.value + " (write code " + std::to_string(change.writeCode) + ", " +
                      WriteCodeName(change.writeCode) + "); read back \"" + change.readBack + "\"" +
                      (kept ? "" : ": the device did not keep it"),
                  JsonObject()
                      .Add("key", change.key)
                      .Add("value", change.value)
                      .Add("writeCode", int64_t{change.writeCode})
                      .Add("readBack", change.readBack)
                      .Add("kept", kept));
    // One setting that was not kept makes the exit status 1, but the remaining assignments are
    // still carried out in the order given.
    if (!kept) status = 1;
  }
  return status;
}

std::string QueryCodeList() {
  std::string list = "Query codes:\n";
  for (const QueryCodeName& entry : QueryCodeNames()) {
    // An entry has to fit in 127 characters with its newline; snprintf cuts a longer one, and the
    // next entry would then run on in the same line.
    char line[128];
    std::snprintf(line, sizeof line, "  %2u %-15s %s\n", entry.code, entry.name, entry.what);
    list += line;
  }
  return list;
}

std::string SettingList() {
  std::string list = "Settings (KEY, write code, what):\n";
  for (const SettingName& setting : SettingNames()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-28s %2u  %s\n", setting.key, setting.writeCode, setting.what);
    list += line;
  }
  return list + "<n> is a channel number, 1..16.\n";
}

}  // namespace

Command AddConfigCommand(CLI::App& app, const GlobalOptions& global) {
  // Parsing fills the options after this function has returned, so they are shared with the
  // callback, which keeps them alive. The global options are captured by reference and must
  // outlive the command.
  auto options = std::make_shared<ConfigOptions>();
  CLI::App* config = app.add_subcommand("config", "read or change a device's configuration");
  // Exactly one of get and set has to be given, which is why the callback can take "not get" to
  // mean set.
  config->require_subcommand(1);
  CLI::App* get = config->add_subcommand("get", "read the configuration or state of query code CODE");
  AddDeviceOptions(*get, options->device);
  get->add_option("code", options->code, "a query code by number or name, or all")->capture_default_str();
  get->add_option("--sequence", options->sequence, "the cruise sequence of query code 24")->check(CLI::Range(1, 4));
  get->footer(QueryCodeList());
  CLI::App* set = config->add_subcommand("set", "change settings, each through its write code, and read them back");
  AddDeviceOptions(*set, options->device);
  set->add_option("assignments", options->assignments, "KEY=VALUE")->required();
  set->footer(SettingList());
  return {config, [options, get, &global] { return get->parsed() ? RunGet(*options, global) : RunSet(*options, global); }};
}

}  // namespace dvrview
