// The demo's steps, in order.
#include "host/src/jobs/demo.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "host/src/core/child_process.h"
#include "host/src/core/host.h"
#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/core/program_folder.h"
#include "host/src/jobs/config_query.h"
#include "host/src/jobs/device_login.h"
#include "host/src/jobs/log_tables.h"
#include "host/src/jobs/ptz_control.h"
#include "host/src/jobs/recording.h"
#include "host/src/jobs/settings.h"
#include "host/src/jobs/simulator.h"
#include "host/src/jobs/snapshots.h"
#include "host/src/jobs/step_runner.h"
#include "host/src/jobs/watcher.h"
#include "host/src/report/text_table.h"

namespace dvrview {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kDatabaseFile = "DvrData.mdb";
// The simulated DVR: 16 channels at a size that keeps four streams light.
const std::vector<std::string> kSimulatorArgs = {"--type", "39", "--size", "352x288", "--fps", "25"};
// The setting the demo changes, and the channel whose PTZ camera it moves.
constexpr const char* kSetting = "DVR.Camera.CH1.Title=Loading dock";
constexpr int kPtzChannel = 1;

std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// Makes a folder with a unique name, so that runs without a given folder do not share one. When
// the system's temporary folder cannot be determined, /tmp is used instead.
std::filesystem::path NewTemporaryFolder() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / "dvrview-demo-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
  // buffer, and the pattern must end with them. Afterwards pattern holds the real path, which is
  // why it is what gets returned.
  if (mkdtemp(pattern.data()) == nullptr) throw HostError("cannot make a folder under " + base.string());
  return pattern;
}

// Serial bytes (hexadecimal text) split into the frames the DVR passed on,
// each "07 ff 01 ...": a frame is its length byte, that many bytes, then the
// speed and the end byte. What does not parse as frames stays one piece.
std::vector<std::string> SerialFrames(const std::string& hex) {
  std::vector<std::string> frames;
  size_t at = 0;
  while (at + 2 <= hex.size()) {
    const size_t length = std::stoul(hex.substr(at, 2), nullptr, 16);
    // Counted in hexadecimal digits, two to a byte: a length byte of 07 gives (1 + 7 + 2) * 2 = 20
    // digits. The minimum keeps a last frame that was cut short from reading past the end of the
    // text. Even a length of 00 moves on by up to 6 digits, so the loop always ends.
    const size_t bytes = std::min((1 + length + 2) * 2, hex.size() - at);
    std::string frame;
    for (size_t i = 0; i + 1 < bytes; i += 2) frame += (frame.empty() ? "" : " ") + hex.substr(at + i, 2);
    frames.push_back(frame);
    at += bytes;
  }
  return frames;
}

// Puts the count before the right form of the noun: 1 gives "1 row", while 0 and 4 give "0 rows"
// and "4 rows".
std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Runs the demo as a chain of named steps that hand their results on through the members. The
// first four steps fill simulator_, folder_, database_, host_ and watcher_ and log the sessions
// in. The later steps use these without checking that they exist, so the order in Run matters. A
// step returns the text describing its success and throws HostError when it fails.
class DemoRun {
 public:
  // Both arguments are kept by reference, so they must outlive this object.
  DemoRun(const DemoOptions& options, Reporter& reporter) : options_(options), reporter_(reporter), steps_(reporter) {}

  int Run() {
    steps_.Run("simulator", [&] { return StartSimulator(); });
    steps_.Run("log database", [&] { return CreateDatabase(); });
    steps_.Run("libraries", [&] { return StartLibraries(); });
    steps_.Run("login", [&] { return LogIn(); });
    steps_.Run("live pictures", [&] { return ShowPictures(); }, false);
    steps_.Run("snapshots", [&] { return TakeSnapshots(); }, false);
    steps_.Run("event", [&] { return RaiseEvent(); }, false);
    steps_.Run("configuration", [&] { return ReadConfiguration(); }, false);
    steps_.Run("setting", [&] { return WriteSetting(); }, false);
    steps_.Run("ptz", [&] { return MoveCamera(); }, false);
    steps_.Run("recording", [&] { return Record(); }, false);
    steps_.Run("reconnection", [&] { return RideOutLoss(); }, false);
    steps_.Run("log rows", [&] { return PrintLog(); }, false);
    // Whatever happened before, everything is stopped and the simulator reaped.
    StopEverything();
    // The summary comes after the shutdown, so the simulator's exit status is reported before it.
    steps_.Summarise();
    return steps_.allSucceeded() ? 0 : 1;
  }

 private:
  std::string StartSimulator() {
    simulator_ = std::make_unique<Simulator>(CompanionProgram("dvrsim").string(), kSimulatorArgs);
    return "dvrsim (process " + std::to_string(simulator_->pid()) + ") on " + simulator_->login().device.text() +
           ", a 16-channel DVR of device type 39";
  }

  // Settles folder_ and database_, which later steps build their paths from, so it has to come
  // before StartLibraries, TakeSnapshots and Record.
  std::string CreateDatabase() {
    folder_ = options_.folder ? *options_.folder : NewTemporaryFolder();
    std::filesystem::create_directories(folder_);
    database_ = folder_ / kDatabaseFile;
    // A folder that already exists is accepted, but a database in it is not. The rows that
    // PrintLog shows therefore come from a database made in this run.
    if (std::filesystem::exists(database_)) throw HostError("a log database is already at " + database_.string());
    const FinishedProgram made =
        RunProgram({CompanionProgram("ledgerly-db").string(), "create", folder_.string(), kDatabaseFile}, 15s);
    if (made.status != 0) throw HostError("ledgerly-db create failed (" + std::to_string(made.status) + "): " + made.output);
    reporter_.Say("folder", "demo folder: " + folder_.string() + " (kept)", JsonObject().Add("path", folder_.string()));
    return "a new log database " + database_.string();
  }

  std::string StartLibraries() {
    HostOptions host;
    // The database path is part of the options that Host is built with, so the file has to be
    // created before this step.
    host.libraryFolder = options_.libraryFolder;
    host.libraries.database = database_;
    host_ = std::make_unique<Host>(host);
    // Record later looks for its files in this same "recordings" subfolder; the two paths have to
    // be changed together.
    host_->libraries().SetRecordFolder(folder_ / "recordings");
    watcher_ = std::make_unique<Watcher>(*host_, reporter_);
    return "6 modules from " + options_.libraryFolder.string() + ", log database schema version " +
           std::to_string(host_->modules().ledgerly.DBGetVersion());
  }

  std::string LogIn() {
    std::vector<int> channels;
    // Channel numbers start at 1: with the default of 4 the list is 1, 2, 3, 4.
    for (int c = 1; c <= options_.channels; ++c) channels.push_back(c);
    const std::vector<SessionInfo> sessions =
        LoginChannels(*host_, reporter_, simulator_->login(), channels, RecordingMode::kManual);
    return Plural(sessions.size(), "session", "sessions") + " on channels 1.." + std::to_string(options_.channels);
  }

  std::string ShowPictures() {
    watcher_->Watch(Milliseconds(options_.liveSeconds));
    std::string counts;
    // Starts at the largest value so that the first session's count replaces it. The lowest count
    // is the one tested, so a single stalled session fails the step however many pictures the
    // others showed.
    uint64_t fewest = UINT64_MAX;
    for (const SessionInfo& session : host_->sessions().sessions()) {
      const uint64_t count = host_->pictures().Count(session.number);
      fewest = std::min(fewest, count);
      counts += (counts.empty() ? "" : ", ") + std::to_string(count);
    }
    // A live session shows at least a few pictures a second.
    const auto expected = static_cast<uint64_t>(options_.liveSeconds * 5);
    // With the default 4 seconds, expected is 4 * 5 = 20, so 19 pictures in one session fail and
    // 20 pass. The message lists the counts of all the sessions, which shows which of them fell
    // behind.
    if (fewest < expected) throw HostError("too few pictures: " + counts + " (expected " + std::to_string(expected) + " each)");
    return "pictures per session: " + counts + " in " + std::to_string(static_cast<int>(options_.liveSeconds)) + " s";
  }

  std::string TakeSnapshots() {
    const std::vector<std::filesystem::path> written = WriteSnapshots(*host_, reporter_, folder_ / "snapshots");
    return Plural(written.size(), "PNG file", "PNG files") + " in " + (folder_ / "snapshots").string();
  }

  std::string RaiseEvent() {
    const SessionInfo events = LoginForEvents(*host_, reporter_, simulator_->login());
    host_->sessions().Run(events.number);
    // The notice reaches only a session whose event stream is open.
    const auto until = Clock::now() + 5s;
    // Polls the simulator's state until the quoted word "events" appears in it, for up to five
    // seconds. The pause between two polls is spent in the watcher.
    while (simulator_->AdminGet("/admin/state").find("\"events\"") == std::string::npos) {
      if (Clock::now() > until || Interrupted()) throw HostError("the event stream did not open");
      watcher_->Watch(100ms);
    }
    // A stream the device has just opened may miss an event raised at once:
    // the event is raised again each second until its notice arrives.
    for (int tries = 0; tries < 5 && !Interrupted(); ++tries) {
      simulator_->AdminPost("/admin/event?kind=motion&channel=2");
      const std::vector<HostEvent> seen =
          watcher_->Watch(1s, [](const HostEvent& event) { return event.kind == EventKind::kEventNotice; });
      // What Watch returns may hold events of other kinds too, so the notice is looked for again
      // to get its text.
      for (const HostEvent& event : seen) {
        if (event.kind == EventKind::kEventNotice) {
          return "motion on channel 2 raised on the simulator: \"" + event.text + "\"";
        }
      }
    }
    throw HostError("no event notice arrived within 5 s");
  }

  // Reads the whole configuration through the first session with pictures. The channel count
  // passed along is the one that session reported, not options_.channels, which only says how many
  // channels the demo logs in to.
  std::string ReadConfiguration() {
    const SessionInfo& session = FirstPictureSession(*host_);
    QueryContext context;
    context.login = &simulator_->login();
    context.channels = session.channelCount;
    context.summary = true;
    const Fields summary = ReadConfig(*host_, session.number, ONWATCH_QUERY_ALL, context);
    // The lambda is called on the spot: it puts the heading in front of the summary's lines, while
    // the JSON form goes out without that heading.
    reporter_.Block("configuration", [&] {
      std::vector<std::string> lines = {"configuration (query code 1, the whole configuration):"};
      for (const std::string& line : summary.Lines()) lines.push_back(line);
      return lines;
    }(), summary.Json());
    // The user count is a text value here, so it is compared with "1" as text to choose between "1
    // user" and, say, "3 users".
    return "title \"" + summary.ValueOf("deviceTitle") + "\", application " + summary.ValueOf("applicationVersion") + ", " +
           summary.ValueOf("users") + (summary.ValueOf("users") == "1" ? " user, " : " users, ") +
           std::to_string(session.channelCount) + " channels";
  }

  std::string WriteSetting() {
    const SettingChange change = ChangeSetting(*host_, FirstPictureSession(*host_).number, kSetting);
    const std::string text = "set " + change.key + "=" + change.value + " (write code " +
                             std::to_string(change.writeCode) + ", " + WriteCodeName(change.writeCode) +
                             "); read back \"" + change.readBack + "\"";
    // The change is reported before it is checked, so the value read back is in the output even
    // when the next line fails the step.
    reporter_.Say("setting", text,
                  JsonObject()
                      .Add("key", change.key)
                      .Add("value", change.value)
                      .Add("writeCode", int64_t{change.writeCode})
                      .Add("readBack", change.readBack));
    if (change.readBack != change.value) throw HostError("the device kept \"" + change.readBack + "\"");
    return text;
  }

  // Proves that the moves arrived by comparing the simulator's serial record from before and after
  // them, not by relying on the calls having returned.
  std::string MoveCamera() {
    const int session = FirstPictureSession(*host_).number;
    // This is the baseline: bytes already in the record must not be counted as the result of these
    // moves.
    const std::string before = JsonTextValue(simulator_->AdminGet("/admin/serial"), "hex");
    struct Move {
      const char* what;
      int command;
      int speed;
    } moves[] = {{"pan left", 54, 32}, {"tilt up", 55, 32}, {"go to preset 2", PresetCommand(2), 1}};
    for (const Move& move : moves) {
      SendPtz(*host_, session, kPtzChannel, move.command, move.speed);
      reporter_.Say("ptz", "ptz: " + std::string(move.what) + " on channel " + std::to_string(kPtzChannel) +
                               " (command " + std::to_string(move.command) + ", speed " + std::to_string(move.speed) + ")",
                    JsonObject().Add("channel", kPtzChannel).Add("command", move.command).Add("speed", move.speed));
    }
    const std::string after = JsonTextValue(simulator_->AdminGet("/admin/serial"), "hex");
    // The record must have grown and must still begin with the old text. If before is "07ff" and
    // after is "07ff0102", then "0102" is new. An unchanged, shortened or rewritten record fails,
    // since cutting off the old length would then not give the new bytes.
    if (after.size() <= before.size() || after.compare(0, before.size(), before) != 0) {
      throw HostError("the device received no serial bytes");
    }
    const std::string received = after.substr(before.size());
    const std::vector<std::string> frames = SerialFrames(received);
    std::vector<std::string> lines = {"serial bytes the DVR received for its PTZ camera, frame by frame:"};
    for (const std::string& frame : frames) lines.push_back("  " + frame);
    reporter_.Block("serial", lines, JsonObject().Add("hex", received).Add("frames", uint64_t{frames.size()}));
    // Two hexadecimal digits make one byte, hence the division. The "3 moves" is fixed text and
    // has to follow the number of entries in the table above.
    return "3 moves, " + std::to_string(received.size() / 2) + " serial bytes in " +
           Plural(frames.size(), "frame", "frames") + " received";
  }

  std::string Record() {
    StartRecording(*host_, reporter_);
    // The watcher calls this while it runs to learn the current size. It is taken away again
    // before StopRecording, so that no size is asked for once the recordings are being ended.
    watcher_->SetRecordingSize([&] { return std::optional<uint64_t>(RecordedBytes(*host_)); });
    watcher_->Watch(Milliseconds(options_.recordSeconds));
    watcher_->SetRecordingSize(nullptr);
    const std::vector<std::filesystem::path> parts = StopRecording(*host_, reporter_);
    const std::vector<RecordedFile> files = ReportRecordingFiles(reporter_, folder_ / "recordings");
    size_t dataFiles = 0;
    uintmax_t bytes = 0;
    for (const RecordedFile& file : files) {
      bytes += file.size;
      // Every file adds to the byte total, but only .qiv files count as data files and must have
      // index records.
      if (file.path.extension() != ".qiv") continue;
      ++dataFiles;
      if (file.indexRecords == 0) throw HostError(file.path.string() + " has no index records");
    }
    // Each part that StopRecording returned has to be matched by a data file. More data files than
    // parts are accepted, because the folder may hold others.
    if (dataFiles < parts.size()) throw HostError("fewer data files than recordings");
    return Plural(files.size(), "file", "files") + " (" + std::to_string(dataFiles) + " data files with their indexes), " +
           ByteSize(bytes);
  }

  // Makes the simulator drop the connections, then follows each session from its loss through the
  // login attempts to its return. It passes only when all sessions are back and the picture counts
  // rise again.
  std::string RideOutLoss() {
    const size_t sessions = host_->sessions().sessions().size();
    std::map<int, uint64_t> picturesBefore;
    for (const SessionInfo& session : host_->sessions().sessions()) {
      // Taken before the drop, as the mark that the picture counts must pass at the end.
      picturesBefore[session.number] = host_->pictures().Count(session.number);
    }
    const std::string dropped = simulator_->AdminPost("/admin/drop");
    reporter_.Say("loss", "loss: the simulator closed every live connection", JsonObject().AddRaw("answer", dropped));
    // Times are the postedMs values of the events, and 0 means that the event has not been seen.
    struct Timeline {
      DWORD lost = 0, attempt = 0, back = 0;
      int attempts = 0;
    };
    std::map<int, Timeline> timelines;
    size_t back = 0;
    // The lambda sees each event and returns true once all sessions are back, which ends the wait
    // before the 30 seconds are over.
    watcher_->Watch(30s, [&](const HostEvent& event) {
      Timeline& t = timelines[event.session];
      if (event.kind == EventKind::kLost) t.lost = event.postedMs;
      if (event.kind == EventKind::kReconnecting) {
        // Every attempt is counted, but only the first one sets the time. Attempts at 3000 and
        // 8000 give attempts = 2 and attempt = 3000.
        if (t.attempts++ == 0) t.attempt = event.postedMs;
      }
      // The test for 0 counts a session once even if it logs in again twice; otherwise one session
      // could stand in for another that is still missing.
      if (event.kind == EventKind::kRelogged && t.back == 0) {
        t.back = event.postedMs;
        ++back;
      }
      return back == sessions;
    });
    if (back < sessions) throw HostError(std::to_string(back) + " of " + std::to_string(sessions) + " sessions came back within 30 s");
    // Pictures flow again after the new login.
    const auto until = Clock::now() + 5s;
    auto flowing = [&] {
      for (const SessionInfo& session : host_->sessions().sessions()) {
        // At least six pictures more than the mark are needed: with 80 before the drop, 85 is not
        // enough and 86 is. Status-only sessions are left out of this test.
        if (!session.statusOnly && host_->pictures().Count(session.number) <= picturesBefore[session.number] + 5) return false;
      }
      return true;
    };
    while (!flowing()) {
      if (Clock::now() > until || Interrupted()) throw HostError("the pictures did not come back");
      watcher_->Watch(100ms);
    }
    DWORD slowest = 0;
    for (const auto& [session, t] : timelines) {
      // Any event makes an entry in the map, so a session can be listed without a loss having been
      // seen. It then has no starting time to measure from.
      if (t.lost == 0) continue;
      // For a loss at 1000, a first attempt at 3000 and a return at 8100, took is 7100 ms and the
      // first attempt came after 2000 ms. The subtraction is unsigned, so it stays right when the
      // millisecond counter wraps between the two events.
      const DWORD took = t.back - t.lost;
      // A session that came back without a reconnecting event uses the time of its return instead.
      const DWORD attempt = t.attempts > 0 ? t.attempt : t.back;
      slowest = std::max(slowest, took);
      reporter_.Say("reconnection",
                    "reconnection: session " + std::to_string(session) + " lost, first attempt after " +
                        std::to_string(attempt - t.lost) + " ms, back after " + std::to_string(took) + " ms (" +
                        Plural(size_t(t.attempts), "attempt", "attempts") + ")",
                    JsonObject()
                        .Add("session", session)
                        .Add("firstAttemptMs", int64_t{attempt - t.lost})
                        .Add("backMs", int64_t{took})
                        .Add("attempts", t.attempts));
    }
    return std::to_string(sessions) + " sessions lost and logged in again by the reconnect worker, the last after " +
           std::to_string(slowest) + " ms; pictures flowing again";
  }

  std::string PrintLog() {
    // Logging out first, so that the rows include the logouts.
    while (!host_->sessions().sessions().empty()) host_->sessions().Logout(host_->sessions().sessions().back().number);
    size_t total = 0;
    for (const LogTable* table : {FindLogTable("LOG"), FindLogTable("RECORDLOG")}) {
      const LogRows rows = ReadLogTable(host_->modules().ledgerly, *table);
      std::vector<std::string> lines = {std::string(table->name) + " (" + Plural(rows.rows.size(), "row", "rows") + "):"};
      for (const std::string& line : TextTable(rows.header, rows.rows)) lines.push_back("  " + line);
      reporter_.Block("log-table", lines,
                      JsonObject().Add("table", table->name).Add("rows", uint64_t{rows.rows.size()}));
      // Tested after the table is printed, so an empty one still appears with "(0 rows)" before
      // the step fails.
      if (rows.rows.empty()) throw HostError(std::string(table->name) + " has no rows");
      total += rows.rows.size();
    }
    return Plural(total, "row", "rows") + " in LOG and RECORDLOG";
  }

  // Takes things down in the reverse order of their making: the watcher was built on the host, and
  // the host has sessions with the simulator. Members that an earlier failure left empty are
  // passed over.
  void StopEverything() {
    watcher_.reset();
    host_.reset();
    if (simulator_) {
      const int status = simulator_->Stop();
      reporter_.Say("simulator", "simulator stopped (exit status " + std::to_string(status) + ")",
                    JsonObject().Add("exitStatus", status));
      simulator_.reset();
    }
  }

  const DemoOptions& options_;
  Reporter& reporter_;
  StepRunner steps_;
  std::filesystem::path folder_;
  std::filesystem::path database_;
  // These three are declared in the order they are made, so plain destruction would also run
  // watcher, host, simulator. Keep that order when adding members.
  std::unique_ptr<Simulator> simulator_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace

int RunDemo(const DemoOptions& options, Reporter& reporter) { return DemoRun(options, reporter).Run(); }

}  // namespace dvrview
