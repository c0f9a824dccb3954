/*
 * Answers the simulator's own control requests in JSON. AdminRequest checks the credentials, looks
 * the path up in a route table, compares the method and then calls the handler with the device and
 * the parsed query. Handlers check their parameters, read or change the device state under its
 * lock, and reply through Done or Fail. Injected faults are merely recorded in that state here.
 */
#include <cstdio>

#include "sim/src/protocol/admin.h"
#include "sim/src/protocol/credentials.h"
#include "sim/src/text/json.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

Answer Json(int status, std::string body) {
  Answer answer;
  answer.httpStatus = status;
  answer.contentType = "application/json";
  answer.body = std::move(body);
  return answer;
}

JsonObject Ok() {
  JsonObject object;
  object.Add("ok", true);
  return object;
}

Answer Done(const JsonObject& object) { return Json(200, object.Close()); }

Answer Fail(int status, std::string_view error) {
  return Json(status, JsonObject().Add("ok", false).Add("error", error).Close());
}

// Holds references to objects that live in AdminRequest's frame, so a handler must not keep the
// context beyond its call.
struct AdminContext {
  Device& device;
  const Query& query;
};

// A missing item, one that is no number and one out of range all come back empty, which is why the
// callers have a single message for the three cases.
std::optional<int> IntItem(const Query& query, std::string_view key, int low, int high) {
  std::optional<std::string_view> text = query.Find(key);
  return text ? ParseIntIn(*text, low, high) : std::nullopt;
}

Answer Drop(AdminContext& c) {
  // Streams are dropped before the event waiters are woken, so that a waiter finds the drop
  // already made when it looks.
  const int count = c.device.streams().DropAll();
  c.device.events().WakeAll();
  return Done(Ok().Add("dropped", count));
}

Answer RefuseLogins(AdminContext& c) {
  std::optional<int> seconds = IntItem(c.query, "seconds", 0, 86400);
  if (!seconds) return Fail(400, "seconds must be 0..86400");
  // The deadline is counted in steady milliseconds and not by the device clock, so setting that
  // clock does not move it: 30 seconds is now plus 30000. The lock is a temporary and is released
  // at the end of this statement.
  c.device.Lock()->faults.refuseLoginsUntil = SteadyMilliseconds() + int64_t{*seconds} * 1000;
  return Done(Ok().Add("seconds", *seconds));
}

Answer Delay(AdminContext& c) {
  std::optional<int> ms = IntItem(c.query, "ms", 0, 60000);
  if (!ms) return Fail(400, "ms must be 0..60000");
  c.device.Lock()->faults.delayMs = *ms;
  return Done(Ok().Add("ms", *ms));
}

Answer Malform(AdminContext& c) {
  std::optional<std::string_view> name = c.query.Find("mode");
  std::optional<MalformMode> mode = name ? MalformModeNamed(*name) : std::nullopt;
  std::optional<int> count = IntItem(c.query, "count", 0, 100000);
  if (!mode) return Fail(400, "mode must be no-status, huge, close or drip");
  if (!count) return Fail(400, "count must be 0..100000");
  // Mode and count are set under one lock, so another holder of the lock cannot see a new mode
  // with an old count.
  auto state = c.device.Lock();
  state->faults.malformMode = *mode;
  state->faults.malformCount = *count;
  return Done(Ok().Add("mode", NameOf(*mode)).Add("count", *count));
}

Answer RaiseEvent(AdminContext& c) {
  static constexpr std::pair<std::string_view, int> kKinds[] = {
      {"motion", kLogMotion}, {"alarm", kLogAlarm}, {"video_loss", kLogVideoLoss}};
  std::optional<std::string_view> kind = c.query.Find("kind");
  // Zero means that no kind matched, which also covers a missing parameter. This relies on none of
  // the log codes in the table being zero.
  int logKind = 0;
  for (const auto& [name, code] : kKinds) {
    if (kind && *kind == name) logKind = code;
  }
  if (logKind == 0) return Fail(400, "kind must be motion, alarm or video_loss");
  std::string block;
  {
    // The channel is checked inside the lock because its upper limit is part of the state. The
    // block ends before Publish, so the event is handed out without the device lock held.
    auto state = c.device.Lock();
    std::optional<int> channel = IntItem(c.query, "channel", 1, state->facts.channels);
    if (!channel) return Fail(400, "channel must be one of the device's channels");
    // One reading of the clock serves both the notice and the log entry, so the two carry the same
    // moment.
    const int64_t now = state->clock.NowMilliseconds();
    block = EventBlock(*kind, TimeOf(now), *channel);
    state->log.Add(logKind, now, *channel, std::string(*kind) + " on channel " + std::to_string(*channel));
  }
  c.device.events().Publish(block);
  return Done(Ok().Add("event", block));
}

// "YYYY-MM-DD HH:MM:SS".
Answer SetClock(AdminContext& c) {
  std::optional<std::string_view> text = c.query.Find("time");
  DeviceTime t;
  // Catches text after the seconds: a clean time fills six fields, while "2024-01-02 03:04:05x"
  // fills a seventh and is refused.
  char end = 0;
  if (!text || std::sscanf(std::string(*text).c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                           &t.minute, &t.second, &end) != 6) {
    return Fail(400, "time must be YYYY-MM-DD HH:MM:SS");
  }
  // The scan checks the shape alone and lets month 13 through; MillisecondsOf decides whether the
  // date exists.
  std::optional<int64_t> when = MillisecondsOf(t);
  if (!when) return Fail(400, "time is not a real time");
  auto state = c.device.Lock();
  state->clock.Set(*when);
  std::string error;
  if (!c.device.SaveLocked(*state, error)) return Fail(500, error);
  return Done(Ok().Add("time", StampText(TimeOf(*when))));
}

Answer DiskFull(AdminContext& c) {
  std::optional<int> on = IntItem(c.query, "on", 0, 1);
  if (!on) return Fail(400, "on must be 0 or 1");
  c.device.Lock()->diskFull = *on == 1;
  return Done(Ok().Add("diskFull", *on == 1));
}

Answer Serial(AdminContext& c) {
  // The temporary lock lasts until the whole expression is done, so the bytes are turned into hex
  // while still locked.
  return Done(Ok().Add("hex", HexOf(c.device.Lock()->serialBytes)));
}

Answer Requests(AdminContext& c) {
  std::string list = "[";
  auto state = c.device.Lock();
  for (const LoggedRequest& r : state->requests.all()) {
    // A list longer than its opening bracket already has an element and needs a comma first.
    if (list.size() > 1) list += ",";
    list += JsonObject().Add("method", r.method).Add("target", r.target).Add("user", r.user).Add("status", r.status).Close();
  }
  return Done(Ok().AddRaw("requests", list + "]"));
}

std::string_view StreamKindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::kVideo: return "video";
    case StreamKind::kAudio: return "audio";
    case StreamKind::kEvents: return "events";
    case StreamKind::kNone: break;
  }
  return "none";
}

Answer State(AdminContext& c) {
  // Copied before the device lock is taken, so the streams may be a moment older than the rest of
  // the answer.
  std::vector<OpenStream> streams = c.device.streams().Snapshot();
  auto state = c.device.Lock();
  JsonObject settings;
  for (const Setting& s : state->settings.all()) settings.Add(s.key, s.value);
  std::string users = "[", presets = "[", open = "[";
  for (const User& u : state->users.all()) {
    if (users.size() > 1) users += ",";
    users += JsonObject().Add("name", u.name).Add("group", GroupName(u.level)).Add("lifetime", u.lifetime).Close();
  }
  for (const Preset& p : state->ptz.presets()) {
    if (presets.size() > 1) presets += ",";
    presets += JsonObject()
                   .Add("no", int64_t{p.number})
                   .Add("name", p.name)
                   .Add("pan", int64_t{p.position.pan})
                   .Add("tilt", int64_t{p.position.tilt})
                   .Add("zoom", int64_t{p.position.zoom})
                   .Add("focus", int64_t{p.position.focus})
                   .Close();
  }
  for (const OpenStream& s : streams) {
    if (open.size() > 1) open += ",";
    open += JsonObject()
                .Add("kind", StreamKindName(s.kind))
                .Add("channel", int64_t{s.channel})
                .Add("user", s.user)
                .Add("address", s.address)
                .Close();
  }
  // A reference into the locked state; it stays usable because the lock is held until the function
  // returns.
  const PtzPosition& at = state->ptz.position();
  // AddRaw takes text that is already JSON, such as the lists closed here with their bracket,
  // while Add takes plain values.
  JsonObject object = Ok();
  object.Add("type", int64_t{state->facts.type})
      .Add("channels", int64_t{state->facts.channels})
      .Add("clock", StampText(state->clock.Now()))
      .AddRaw("settings", settings.Close())
      .AddRaw("users", users + "]")
      .Add("maxUsers", int64_t{state->users.maxUsers()})
      .Add("anonymousLogin", state->users.anonymousLogin())
      .AddRaw("presets", presets + "]")
      .AddRaw("position", JsonObject()
                              .Add("pan", int64_t{at.pan})
                              .Add("tilt", int64_t{at.tilt})
                              .Add("zoom", int64_t{at.zoom})
                              .Add("focus", int64_t{at.focus})
                              .Close())
      .Add("view", int64_t{state->viewChannel})
      .Add("diskFull", state->diskFull)
      .Add("recordings", int64_t(state->recordings.size()))
      .AddRaw("streams", open + "]");
  return Done(object);
}

struct AdminRoute {
  std::string_view path;
  std::string_view method;
  Answer (*handler)(AdminContext&);
};

// Paths are compared whole and the first row with the path decides. A second row for the same path
// with another method would not be reached, since the first already answers 405.
constexpr AdminRoute kRoutes[] = {
    {"/admin/drop", "POST", Drop},       {"/admin/refuse-logins", "POST", RefuseLogins},
    {"/admin/delay", "POST", Delay},     {"/admin/malform", "POST", Malform},
    {"/admin/event", "POST", RaiseEvent}, {"/admin/clock", "POST", SetClock},
    {"/admin/disk-full", "POST", DiskFull}, {"/admin/serial", "GET", Serial},
    {"/admin/requests", "GET", Requests}, {"/admin/state", "GET", State},
};

}  // namespace

std::string EventBlock(std::string_view kind, const DeviceTime& t, int channel) {
  char time[32];
  std::snprintf(time, sizeof time, "%d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  char mask[16];
  // Channel 1 is bit 0, so channel 5 gives 0x0010 and channel 16 gives 0x8000. The channel must be
  // at least 1, or the shift count is negative.
  std::snprintf(mask, sizeof mask, "0x%04x", (1u << (channel - 1)) & 0xFFFF);
  return "Event=" + std::string(kind) + "\nTime=" + time + "\nChannel=" + mask + "\n";
}

Answer AdminRequest(Device& device, const Request& request, const Target& target) {
  std::optional<Credentials> credentials = BasicCredentials(request.authorization);
  // Credentials come before the path, so a caller without them gets 401 for unknown paths as well
  // and learns nothing about which ones exist.
  if (!credentials || !device.IsAdmin(credentials->user, credentials->password)) {
    Answer answer = Fail(401, "unauthorized");
    answer.headers.emplace_back("WWW-Authenticate", "Basic realm=\"dvrsim admin\"");
    return answer;
  }
  for (const AdminRoute& route : kRoutes) {
    if (target.path != route.path) continue;
    if (request.method != route.method) return Fail(405, std::string(route.method) + " only");
    Query query(target.rawQuery);
    AdminContext context{device, query};
    return route.handler(context);
  }
  return Fail(404, "unknown admin request");
}

}  // namespace dvrsim
