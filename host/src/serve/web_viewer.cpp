// The page's requests, carried out through the host.
#include "host/src/serve/web_viewer.h"

#include <algorithm>

#include "dvr/capturo.h"
#include "host/src/core/host_error.h"
#include "host/src/jobs/log_tables.h"
#include "host/src/jobs/ptz_control.h"
#include "host/src/jobs/settings.h"
#include "host/src/report/json_text.h"

namespace dvrview {

namespace {

// The shortest time between two refreshes made by Pump, and so the usual span over which a tile's
// picture rate is averaged.
constexpr std::chrono::milliseconds kFiguresPeriod{1000};

// Puts the channel in place of the first "<n>": "A<n>.b" with channel 3 becomes "A3.b". A key
// without the mark comes back unchanged.
std::string ForChannel(std::string key, int channel) {
  const size_t mark = key.find("<n>");
  if (mark != std::string::npos) key.replace(mark, 3, std::to_string(channel));
  return key;
}

// Joins items that are already JSON, adding no quotes or escapes, so plain text must go through
// JsonString first. Items 1 and 2 give [1,2], and no items give [].
std::string JsonList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
  return "[" + list + "]";
}

}  // namespace

WebViewer::WebViewer(Host& host) : host_(host) {}

std::string WebViewer::AddDevice(const ServedDevice& device) {
  // Devices are told apart by address alone, so adding more channels of a listed device later does
  // not list it twice.
  const bool known = std::any_of(devices_.begin(), devices_.end(), [&](const DeviceLogin& login) {
    return login.device.text() == device.login.device.text();
  });
  if (!known) devices_.push_back(device.login);
  std::vector<std::string> made;
  for (int channel : device.channels) {
    LoginRequest request;
    request.device = device.login.device;
    request.user = device.login.user;
    request.password = device.login.password;
    request.channel = channel;
    // Logging in records nothing by itself; Record starts and stops it for each tile.
    request.recording = RecordingMode::kManual;
    const SessionInfo info = host_.sessions().Login(request);
    host_.sessions().Run(info.number);
    Tile tile;
    // The session's number doubles as the tile's number, which is how Session finds the session
    // from a number the page sends.
    tile.session = info.number;
    tile.device = device.login.device.text();
    tile.channel = info.channel;
    tile.deviceType = info.deviceType;
    tile.width = info.width;
    tile.height = info.height;
    tiles_.Add(tile);
    // Starts the count afresh, so the next rate is not measured against an older session that had
    // the same number.
    lastCounts_[info.number] = 0;
    made.push_back(JsonObject().Add("tile", info.number).Add("channel", info.channel).Text());
  }
  return "{\"added\":" + JsonList(made) + "}";
}

// Only changes of connection are passed to the tiles, yet every message is returned, so the caller
// can hand them on to others such as WebPlayer::Take.
std::vector<HostEvent> WebViewer::Pump(std::chrono::milliseconds wait) {
  std::vector<HostEvent> events = host_.Pump(wait);
  for (const HostEvent& event : events) {
    if (event.kind == EventKind::kLost || event.kind == EventKind::kReconnecting ||
        event.kind == EventKind::kReconnectWait || event.kind == EventKind::kRelogged) {
      tiles_.Follow(event);
    }
  }
  // Checked once per call, after the wait, so calls with a long wait also refresh the figures less
  // often.
  if (Clock::now() - lastFigures_ >= kFiguresPeriod) RefreshFigures();
  return events;
}

std::string WebViewer::Devices() const {
  std::vector<std::string> list;
  for (const DeviceLogin& login : devices_) list.push_back(JsonString(login.device.text()));
  return "{\"devices\":" + JsonList(list) + "}";
}

// The reference points into devices_, and adding a device may move its elements: use it at once,
// on the host's thread, and do not keep it.
const DeviceLogin& WebViewer::Device(const std::string& address) const {
  for (const DeviceLogin& login : devices_) {
    if (login.device.text() == address) return login;
  }
  throw HostError("no device " + address + " was added");
}

// The rate is the pictures gained divided by the time really elapsed, not by the nominal period,
// so it also holds when Record calls this early. From 250 to 275 pictures in 1.25 seconds gives 20
// a second.
void WebViewer::RefreshFigures() {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - lastFigures_).count();
  lastFigures_ = now;
  for (const SessionInfo& session : host_.sessions().sessions()) {
    if (session.statusOnly) continue;
    const uint64_t count = host_.pictures().Count(session.number);
    const uint64_t before = lastCounts_[session.number];
    lastCounts_[session.number] = count;
    // Zeroed first, so that a status the call does not fill in reads as zeros and not as stray
    // memory.
    CapturoStatus status{};
    host_.modules().capturo.CapturoGetStatus(session.number, &status);
    // A count below the last one means counting began again. The rate is then 0, as subtracting
    // the unsigned numbers would wrap to a huge value.
    tiles_.SetFigures(session.number, count >= before ? double(count - before) / seconds : 0.0, count,
                      status.state == CAPTURO_STATE_RECORDING);
  }
}

// Status-only sessions are passed over here as in RefreshFigures, so the page cannot steer one as
// a tile.
const SessionInfo& WebViewer::Session(int tile) const {
  for (const SessionInfo& session : host_.sessions().sessions()) {
    if (session.number == tile && !session.statusOnly) return session;
  }
  throw HostError("there is no tile " + std::to_string(tile));
}

std::string WebViewer::Ptz(int tile, const std::string& move, int speed) {
  const SessionInfo& session = Session(tile);
  // "stop" is handled apart from the named moves. An unknown word leaves command empty and is
  // refused before anything is sent.
  const std::optional<int> command = move == "stop" ? std::optional<int>(kPtzStop) : FindPtzMove(move);
  if (!command) throw HostError("no PTZ move '" + move + "'");
  SendPtz(host_, session.number, session.channel, *command, speed);
  return JsonObject().Add("tile", tile).Add("move", move).Add("command", *command).Text();
}

std::string WebViewer::Preset(int tile, const std::string& action, int preset) {
  const SessionInfo& session = Session(tile);
  if (action != "go" && action != "save") throw HostError("a preset is gone to or saved ('go' or 'save')");
  const bool store = action == "save";
  // Going to a preset and saving it send the same command, told apart by the store flag alone. The
  // preset's range is checked by the route, not here.
  SendPtz(host_, session.number, session.channel, PresetCommand(preset), 1, store);
  return JsonObject().Add("tile", tile).Add("preset", preset).Add("action", action).Text();
}

std::string WebViewer::Settings(int tile) {
  const SessionInfo& session = Session(tile);
  std::vector<std::string> settings;
  for (const SettingName& name : SettingNames()) {
    const std::string key(name.key);
    // A DVR's channel tile shows its channel's settings, a camera's its own.
    const bool channelSetting = key.find("<n>") != std::string::npos;
    // Channel 0 stands for a device without numbered channels. It skips the keys with "<n>", while
    // a numbered channel skips the "Video." keys; for channel 2, a key with the mark is read with
    // 2 in its place.
    if (channelSetting && session.channel == 0) continue;
    if (key.starts_with("Video.") && session.channel != 0) continue;
    const std::string named = ForChannel(key, session.channel);
    try {
      // Each value is read separately, so one failed read drops that setting and the rest of the
      // form still arrives.
      const std::string value = ReadSetting(host_, session.number, named);
      settings.push_back(JsonObject().Add("key", named).Add("what", name.what).Add("value", value).Text());
    } catch (const HostError&) {
      // A setting this device does not have is left out of its form.
    }
  }
  return "{\"tile\":" + std::to_string(tile) + ",\"settings\":" + JsonList(settings) + "}";
}

std::string WebViewer::ChangeSetting(int tile, const std::string& key, const std::string& value) {
  const SessionInfo& session = Session(tile);
  // The qualifier is needed because this method hides the free function of the same name. That
  // function takes one KEY=VALUE text, so the two parts are joined here.
  const SettingChange change = dvrview::ChangeSetting(host_, session.number, key + "=" + value);
  return JsonObject()
      .Add("key", change.key)
      .Add("value", change.value)
      .Add("writeCode", int64_t{change.writeCode})
      .Add("readBack", change.readBack)
      .Text();
}

std::string WebViewer::Record(int tile, bool start) {
  const SessionInfo& session = Session(tile);
  const CapturoApi& capturo = host_.modules().capturo;
  if (start) {
    // Only a return of 1 counts as started; anything else is refused in words.
    if (capturo.CapturoStartRecording(session.number) != 1) {
      throw HostError("the recorder refused tile " + std::to_string(tile));
    }
  } else {
    capturo.CapturoStopRecording(session.number);
  }
  // The answer comes from the recorder's state after the call, not from what was asked, so the
  // page sees what really happened.
  CapturoStatus status{};
  capturo.CapturoGetStatus(session.number, &status);
  const bool recording = status.state == CAPTURO_STATE_RECORDING;
  // Brings the tile board up to date at once instead of at the next periodic refresh.
  RefreshFigures();
  return JsonObject()
      .Add("tile", tile)
      .Add("recording", recording)
      .Add("frames", status.framesWritten)
      .Add("bytes", status.bytesWritten)
      .Text();
}

std::string WebViewer::LogPage(const std::string& table, int offset, int count) {
  // What is read is the entry found, never the page's own text, so an unknown name stops here.
  const LogTable* found = FindLogTable(table);
  if (found == nullptr) throw HostError("no log table '" + table + "'");
  if (!host_.libraries().hasDatabase()) throw HostError("no log database is open");
  // The count is clamped again for callers other than the route: 0 becomes 1 and 900 becomes 500.
  // The qualifier names the type, which this method's name hides.
  const dvrview::LogPage page = ReadLogPage(host_.modules().ledgerly, *found, offset, std::clamp(count, 1, 500));
  std::vector<std::string> header, rows;
  for (const std::string& column : page.rows.header) header.push_back(JsonString(column));
  // Each row becomes its own list, and every cell is sent as a string, numbers included, in the
  // order of the header.
  for (const std::vector<std::string>& row : page.rows.rows) {
    std::vector<std::string> cells;
    for (const std::string& cell : row) cells.push_back(JsonString(cell));
    rows.push_back(JsonList(cells));
  }
  return "{\"table\":" + JsonString(found->name) + ",\"total\":" + std::to_string(page.total) +
         ",\"offset\":" + std::to_string(std::max(offset, 0)) + ",\"header\":" + JsonList(header) +
         ",\"rows\":" + JsonList(rows) + "}";
}

// Uses neither the host nor the database, which is why its route may call it directly on a server
// thread.
std::string WebViewer::LogTableNames() const {
  std::vector<std::string> names;
  for (const LogTable& table : LogTables()) names.push_back(JsonString(table.name));
  return "{\"tables\":" + JsonList(names) + "}";
}

}  // namespace dvrview
