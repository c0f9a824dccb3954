// dvrview ptz.
#include <thread>

#include "host/src/cli/commands.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/ptz_control.h"
#include "host/src/jobs/watcher.h"

namespace dvrview {

namespace {

// Logs in to a device and carries out one PTZ action: a timed move, a stop, or listing, going to
// or saving a preset. The parser's callbacks store the chosen action in a shared value, and RunPtz
// switches on it after parsing. The actions share a single session, whose number goes with each
// request to the device. Tell reports the commands sent through SendPtz, with the channel and the
// command number.
struct PtzOptions {
  DeviceOptions device;
  int channel = 0;
  std::string move;
  int speed = 32;
  double seconds = 1;
  int preset = 0;
  std::string presetName;
};

// One value for each innermost subcommand; the callbacks in AddPtzCommand choose it and RunPtz
// switches on it.
enum class PtzAction { kMove, kStop, kPresetList, kPresetGo, kPresetSave };

void Tell(Reporter& reporter, const std::string& what, int channel, int command) {
  reporter.Say("ptz", "ptz: " + what + " on channel " + std::to_string(channel) + " (command " + std::to_string(command) + ")",
               JsonObject().Add("channel", channel).Add("command", command).Add("action", what));
}

int RunPtz(const PtzOptions& options, PtzAction action, const GlobalOptions& global) {
  const DeviceLogin login = options.device.Resolve();
  std::unique_ptr<Reporter> reporter = global.MakeReporter();
  LibraryOptions libraries;
  libraries.playback = false;
  Host host({global.Libraries(), libraries});
  // Logs in to channel 0 alone, whatever --channel says. The requested channel travels with each
  // PTZ command instead, and front() takes the one session.
  const SessionInfo session = LoginChannels(host, *reporter, login, {0}, RecordingMode::kNever, false).front();
  const int n = session.number;
  switch (action) {
    case PtzAction::kMove: {
      const std::optional<int> command = FindPtzMove(options.move);
      // The parser already limits the direction to the names in the move table, so this guards
      // against a PtzOptions filled in another way.
      if (!command) throw HostError("no move '" + options.move + "'");
      SendPtz(host, n, options.channel, *command, options.speed);
      Tell(*reporter, options.move + " at speed " + std::to_string(options.speed), options.channel, *command);
      // The move lasts as long as this watch, since the stop is sent right after it: --seconds 1.5
      // waits 1500 ms, and 0 sends the stop at once.
      Watcher(host, *reporter).Watch(std::chrono::milliseconds(static_cast<int64_t>(options.seconds * 1000)));
      reporter->EndStatus();
      SendPtz(host, n, options.channel, kPtzStop, 0);
      Tell(*reporter, "stop", options.channel, kPtzStop);
      break;
    }
    case PtzAction::kStop:
      SendPtz(host, n, options.channel, kPtzStop, 0);
      Tell(*reporter, "stop", options.channel, kPtzStop);
      break;
    case PtzAction::kPresetGo:
      // Going to a preset and storing it on a channel send the same command number and value 1;
      // only the extra true argument in the save case tells them apart.
      SendPtz(host, n, options.channel, PresetCommand(options.preset), 1);
      Tell(*reporter, "go to preset " + std::to_string(options.preset), options.channel, PresetCommand(options.preset));
      break;
    case PtzAction::kPresetSave:
      // Saving works in two ways. On a DVR channel the position is stored under the preset number;
      // with channel 0 a named preset is added to the camera.
      if (options.channel > 0) {
        SendPtz(host, n, options.channel, PresetCommand(options.preset), 1, true);
        Tell(*reporter, "store preset " + std::to_string(options.preset), options.channel, PresetCommand(options.preset));
      } else {
        // For the camera the number serves only to form a default name: number 3 without --name
        // gives "preset 3".
        const std::string name = options.presetName.empty() ? "preset " + std::to_string(options.preset) : options.presetName;
        AddCameraPreset(host, n, name);
        reporter->Say("ptz", "ptz: the camera keeps its present position as preset \"" + name + "\"",
                      JsonObject().Add("action", "add preset").Add("name", name));
      }
      break;
    case PtzAction::kPresetList: {
      // The presets come back as a set of fields, printed as indent-free lines under a heading or
      // as one JSON object.
      const Fields presets = ReadPtzPresets(host, n);
      std::vector<std::string> lines = {"presets:"};
      for (const std::string& line : presets.Lines()) lines.push_back(line);
      reporter->Block("presets", lines, presets.Json());
      break;
    }
  }
  return 0;
}

// Built from the same table that supplies the accepted directions, so the help lists a new move
// without further changes.
std::string MoveList() {
  std::string list = "Moves:\n";
  for (const PtzMoveName& move : PtzMoves()) list += "  " + std::string(move.name) + ": " + move.what + "\n";
  return list;
}

}  // namespace

Command AddPtzCommand(CLI::App& app, const GlobalOptions& global) {
  auto options = std::make_shared<PtzOptions>();
  // Shared because the callbacks below write it during parsing and the returned closure reads it
  // later. The initial kStop is a harmless placeholder, as a subcommand is required.
  auto action = std::make_shared<PtzAction>(PtzAction::kStop);
  CLI::App* ptz = app.add_subcommand(
      "ptz", "move a PTZ camera: the device's own (channel 0) or the one on a DVR channel; stop it; use its presets");
  ptz->require_subcommand(1);
  // Each action names the device and the channel itself.
  auto target = [&](CLI::App& command) {
    AddDeviceOptions(command, options->device);
    command.add_option("--channel", options->channel, "0: the device's own camera; 1..16: the camera on that DVR channel")
        ->check(CLI::Range(0, 16))
        ->capture_default_str();
  };

  CLI::App* move = ptz->add_subcommand("move", "move for a while, then stop");
  target(*move);
  std::vector<std::string> directions;
  for (const PtzMoveName& name : PtzMoves()) directions.push_back(name.name);
  // A word outside the move table is refused while parsing, before any login.
  move->add_option("direction", options->move, "the move")->required()->check(CLI::IsMember(directions));
  move->add_option("--speed", options->speed, "0..255")->check(CLI::Range(0, 255))->capture_default_str();
  move->add_option("--seconds", options->seconds, "how long before the stop")->check(CLI::Range(0.0, 60.0))->capture_default_str();
  move->footer(MoveList());
  move->callback([action] { *action = PtzAction::kMove; });

  CLI::App* stop = ptz->add_subcommand("stop", "stop moving");
  target(*stop);
  stop->callback([action] { *action = PtzAction::kStop; });

  CLI::App* preset = ptz->add_subcommand("preset", "the camera's presets");
  // Together with the same demand on ptz, this makes a bare "ptz preset" a usage error, so RunPtz
  // does not start without a chosen action.
  preset->require_subcommand(1);
  CLI::App* list = preset->add_subcommand("list", "list the presets a camera keeps");
  target(*list);
  list->callback([action] { *action = PtzAction::kPresetList; });
  CLI::App* go = preset->add_subcommand("go", "go to preset N");
  target(*go);
  go->add_option("number", options->preset, "1..16")->required()->check(CLI::Range(1, 16));
  go->callback([action] { *action = PtzAction::kPresetGo; });
  CLI::App* save = preset->add_subcommand(
      "save", "store the present position as preset N (on a DVR channel), or add it to a camera's presets");
  target(*save);
  save->add_option("number", options->preset, "1..16")->required()->check(CLI::Range(1, 16));
  save->add_option("--name", options->presetName, "the name a camera keeps it under");
  save->callback([action] { *action = PtzAction::kPresetSave; });

  // action is dereferenced when the closure runs, not here, where it still holds its initial
  // value.
  return {ptz, [options, action, &global] { return RunPtz(*options, *action, global); }};
}

}  // namespace dvrview
