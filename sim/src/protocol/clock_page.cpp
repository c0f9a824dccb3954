// supervisor/Time.cgi: the device clock read, set, and set from the time server.
#include <cstdio>

#include "sim/src/protocol/page.h"

namespace dvrsim {

namespace {

// Indexed by the weekday field of DeviceTime, so 0 stands for Sunday and the field has to stay
// within 0 to 6.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Checks every field and then the whole date before it touches the state, so a refused request
// leaves the clock and the log as they were.
Answer SetClock(PageContext& page) {
  DeviceTime t;
  std::optional<int> year = page.Int("year", 1970, 9999), month = page.Int("month", 1, 12),
                     day = page.Int("day", 1, 31), hour = page.Int("hour", 0, 23), minute = page.Int("minute", 0, 59);
  if (!year || !month || !day || !hour || !minute) return Refused(Refusal::kInvalid);
  t.year = *year;
  t.month = *month;
  t.day = *day;
  t.hour = *hour;
  t.minute = *minute;
  // The second may be left out, and t then keeps the one DeviceTime starts with; a second that is
  // given but out of range still refuses the request.
  if (page.query.Has("second")) {
    std::optional<int> second = page.Int("second", 0, 59);
    if (!second) return Refused(Refusal::kInvalid);
    t.second = *second;
  }
  // The ranges above look at one field at a time, so 31 passes for every month; this conversion
  // judges the fields together and can still refuse them.
  std::optional<int64_t> when = MillisecondsOf(t);
  if (!when) return Refused(Refusal::kInvalid);
  page.state.clock.Set(*when);
  // The entry carries the time just set, not the time the clock showed before.
  page.state.log.Add(kLogClock, *when, 0, "Clock set by " + page.user);
  page.changed = true;
  return Accepted();
}

}  // namespace

// "2026/12/18 Fri 13:12:19": the date, the day of the week and the time.
std::string ClockLine(const DeviceTime& t) {
  // With a four-digit year the line takes 23 characters and its terminator.
  char line[48];
  std::snprintf(line, sizeof line, "%04d/%02d/%02d %s %02d:%02d:%02d", t.year, t.month, t.day, kWeekdays[t.weekday],
                t.hour, t.minute, t.second);
  return line;
}

Answer TimePage(PageContext& page) {
  if (page.Is("action", "get")) return Accepted(Lines().Raw(ClockLine(page.state.clock.Now())));
  if (page.Is("action", "set")) return SetClock(page);
  if (page.Is("action", "sync")) {
    page.state.clock.SyncToServer(page.state.settings.GetInt("Network.SNTP.GMTOffset", 0));
    // The clock is read again after the sync, so the entry carries the new time.
    page.state.log.Add(kLogClock, page.state.clock.NowMilliseconds(), 0, "Clock set from the time server");
    page.changed = true;
    return Accepted();
  }
  return Refused(Refusal::kUnknown);
}

}  // namespace dvrsim
