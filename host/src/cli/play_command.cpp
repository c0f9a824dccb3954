// dvrview play: a play list in a play slot, driven like a player - keys on a
// terminal, one command a line from a pipe or file - with its state on the
// status line.
#include <unistd.h>

#include <chrono>
#include <charconv>

#include "host/src/cli/command_input.h"
#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/core/interrupt.h"
#include "host/src/jobs/play_control.h"
#include "host/src/jobs/snapshots.h"
#include "host/src/jobs/watcher.h"

namespace dvrview {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Plays a list of files in one play slot and steers it with commands read from standard input.
// PlayRun owns the Reporter and the Host, while the slot lives inside Run; Handle and Snapshot
// reach it through slot_, so they may be called only while Run is active. Each turn of the loop
// watches for a moment, reports files that could not be opened, tests the reasons to stop and then
// takes at most one command. Commands change the slot or set the quit and wait state that the next
// turn reads.
struct PlayOptions {
  std::vector<std::string> files;
  std::string snapshotFolder;
  bool loop = false;
  double seconds = 0;  // 0: no bound
  std::string database;
};

// The words a script may use besides the player's own.
constexpr const char* kScriptWords = "status, snapshot, wait S (seconds), quit";

// Nothing moves a slot that stands still once no command can come any more.
bool StandsStill(const PlayStatus& status) { return status.released || status.speed == 0; }

// Made for a single run. options_ is only a reference, so the PlayOptions must outlive the object;
// the command's closure sees to that by holding them in a shared pointer.
class PlayRun {
 public:
  PlayRun(const PlayOptions& options, const GlobalOptions& global)
      : options_(options), reporter_(global.MakeReporter()), host_(OptionsFor(options, global)) {}

  int Run() {
    PlayListRequest request;
    // Paths are made absolute here, so the playback side does not depend on the working directory.
    for (const std::string& file : options_.files) request.files.push_back(std::filesystem::absolute(file));
    request.loop = options_.loop;
    request.caption = "Play";
    PlaySlot slot(host_.modules().rewindor, host_.playback(), request);
    // slot is local to Run and is destroyed before host_, which it was made from. The pointer is
    // set before the first command can arrive and cleared at the end.
    slot_ = &slot;
    // Files that failed while the slot was being set up are reported before the line that
    // announces the play list.
    ReportFailures();
    const PlayStatus first = slot.Status();
    reporter_->Say("play",
                   "play: slot " + std::to_string(slot.index()) + ", " + std::to_string(first.entries) +
                       (first.entries == 1 ? " file, from " : " files, from ") + first.file,
                   JsonObject().Add("slot", slot.index()).Add("entries", first.entries).Add("file", first.file));
    CommandInput input(STDIN_FILENO);
    if (input.terminal()) reporter_->Say("keys", CommandInput::KeyHelp());
    Watcher watcher(host_, *reporter_);
    watcher.SetPlayers([&] { return std::vector<PlayStatus>{slot.Status()}; });
    const auto start = Clock::now();
    while (!quit_ && !Interrupted()) {
      watcher.Watch(40ms);
      ReportFailures();
      if (!slot.alive()) {
        reporter_->Say("play-end", "play: no file of the list is left to play");
        break;
      }
      // 0 means no time limit. The test comes before the wait test, so --seconds also ends a run
      // in the middle of a long wait.
      if (options_.seconds > 0 && Clock::now() - start >= std::chrono::duration<double>(options_.seconds)) break;
      // While a script waits, playing and the tests above go on but no input is taken. After "wait
      // 5" as the last line, the end of input is therefore noticed only once the 5 seconds are
      // over.
      if (Clock::now() < waitUntil_) continue;
      // One command a turn leaves a watch of 40 ms between two script lines, even if the whole
      // script is already in the pipe.
      if (std::optional<std::string> line = input.Next()) {
        Handle(*line);
      } else if (input.ended() && StandsStill(slot.Status())) {
        // The end of input alone does not stop the run: a slot that is still moving plays on until
        // it stands still, runs out of files or reaches --seconds.
        break;
      }
    }
    reporter_->EndStatus();
    const PlayStatus last = slot.Status();
    reporter_->Say("play-status", "play: " + PlayStatusText(last), PlayStatusJson(last));
    // A closing picture is written only if no snapshot was tried during the run and the slot has a
    // picture to show.
    if (!options_.snapshotFolder.empty() && snapshots_ == 0 && host_.playback().pictures().Latest(slot.index())) {
      Snapshot();
    }
    slot_ = nullptr;
    return 0;
  }

 private:
  // Static because it runs in the constructor's initializer list, before host_ exists.
  static HostOptions OptionsFor(const PlayOptions& options, const GlobalOptions& global) {
    LibraryOptions libraries = DatabaseLibraryOptions(options.database);
    libraries.live = false;  // playing back needs no device
    return {global.Libraries(), libraries};
  }

  void ReportFailures() {
    for (const std::string& file : host_.playback().TakeOpenFailures()) {
      reporter_->Say("play-failure", "play: cannot play " + file + " (skipped)", JsonObject().Add("file", file));
    }
  }

  void Snapshot() {
    if (options_.snapshotFolder.empty()) {
      reporter_->Say("play-command", "play: snapshot needs --snapshot DIR",
                     JsonObject().Add("command", "snapshot").Add("accepted", false));
      return;
    }
    try {
      // The number goes up before the write, so the first file is playback-1.png and a failed
      // attempt uses up its number as well.
      WritePlaybackSnapshot(host_, *reporter_, slot_->index(), options_.snapshotFolder,
                            "playback-" + std::to_string(++snapshots_) + ".png");
    } catch (const HostError& error) {
      // A failed snapshot is reported as a command that was not accepted, and playing goes on.
      reporter_->Say("play-command", std::string("play: snapshot: ") + error.what(),
                     JsonObject().Add("command", "snapshot").Add("accepted", false));
    }
  }

  void Handle(const std::string& line) {
    if (line == "quit") {
      quit_ = true;
    } else if (line == "status") {
      const PlayStatus status = slot_->Status();
      reporter_->Say("play-status", "play: " + PlayStatusText(status), PlayStatusJson(status));
    } else if (line == "snapshot") {
      Snapshot();
    } else if (line.starts_with("wait ")) {
      double seconds = 0;
      // Skips the five characters of "wait ", so "wait 2.5" is parsed from the 2.
      const char* from = line.c_str() + 5;
      const auto [end, error] = std::from_chars(from, line.c_str() + line.size(), seconds);
      // The number must reach to the end of the line and lie within an hour: "wait 2s" stops at
      // the s and "wait 5000" is too long, so both are answered as unknown commands.
      if (error != std::errc() || end != line.c_str() + line.size() || seconds < 0 || seconds > 3600) {
        Unknown(line);
        return;
      }
      waitUntil_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    } else if (const std::optional<PlayCommand> command = ParsePlayCommand(line)) {
      // The status is read after the command was applied, so the reply shows the resulting motion,
      // or the unchanged one after a refusal.
      const bool accepted = ApplyPlayCommand(*slot_, *command);
      const PlayStatus status = slot_->Status();
      const std::string word = PlayCommandText(*command);
      JsonObject fields = PlayStatusJson(status);
      reporter_->Say("play-command",
                     "play: " + word + (accepted ? " -> " : " refused, still ") + MotionText(status),
                     JsonObject().Add("command", word).Add("accepted", accepted).AddRaw("status", fields.Text()));
    } else {
      Unknown(line);
    }
  }

  void Unknown(const std::string& line) {
    reporter_->Say("play-command", "play: unknown command \"" + line + "\" (commands: " + PlayCommandWords() + "; " +
                                       kScriptWords + ")",
                   JsonObject().Add("command", line).Add("accepted", false));
  }

  const PlayOptions& options_;
  std::unique_ptr<Reporter> reporter_;
  Host host_;
  PlaySlot* slot_ = nullptr;
  int snapshots_ = 0;
  bool quit_ = false;
  // Starts at the clock's epoch, which has already passed, so the first command is not held back.
  Clock::time_point waitUntil_{};
};

}  // namespace

// The script words in the help come from the same constant that Unknown prints, so the two texts
// stay alike.
Command AddPlayCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play", std::string("play recordings as one play list: keys on a terminal, else one command a line from "
                          "standard input (") +
                  PlayCommandWords() + "; " + kScriptWords + ")");
  play->add_option("files", options->files, "the data files FILE..., in play order")->required();
  play->add_option("--snapshot", options->snapshotFolder, "write played-back pictures as PNG into DIR");
  play->add_flag("--loop", options->loop, "after the last file comes the first again");
  play->add_option("--seconds", options->seconds, "stop after S seconds")->check(CLI::Range(0.1, 86400.0));
  AddDatabaseOption(*play, options->database, false);
  return {play, [options, &global] { return PlayRun(*options, global).Run(); }};
}

}  // namespace dvrview
