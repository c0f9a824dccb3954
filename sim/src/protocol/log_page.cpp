// supervisor/Log.cgi: the event log, read page by page and cleared.
#include <cstdio>

#include "sim/src/protocol/page.h"

namespace dvrsim {

namespace {

// "<number> <kind> 2026/12/18 13:12:19 <channel> <text>".
std::string LogLine(const LogEntry& entry) {
  // SlashText and TimeOf turn the stored time into the date and time fields, so the line has a
  // space inside its timestamp as well as between its fields.
  return std::to_string(entry.number) + " " + std::to_string(entry.kind) + " " + SlashText(TimeOf(entry.time)) + " " +
         std::to_string(entry.channel) + " " + entry.text;
}

}  // namespace

Answer LogPage(PageContext& page) {
  if (!page.Is("action", "query") || !page.Is("type", "event_log")) return Refused(Refusal::kUnknown);
  EventLog& log = page.state.log;
  // Clearing comes before log_num and log_type are looked at, so a bad value in either cannot
  // refuse it.
  if (page.Is("command", "clean")) {
    log.Clear();
    return Accepted();
  }
  // Without log_num the page asks for 18 entries. A log_num that is no number, or lies outside 1
  // to 100, leaves count empty and is refused below.
  std::optional<int> count = page.query.Has("log_num") ? page.Int("log_num", 1, 100) : std::optional<int>(18);
  if (!count) return Refused(Refusal::kInvalid);
  if (page.query.Has("log_type") && !page.Is("log_type", "ALL")) return Refused(Refusal::kInvalid);
  std::vector<LogEntry> entries;
  // Each command hands the log only a count, as the query carries no entry to start from.
  if (page.Is("command", "latest")) {
    entries = log.Latest(*count);
  } else if (page.Is("command", "backward")) {
    entries = log.Backward(*count);
  } else if (page.Is("command", "forward")) {
    entries = log.Forward(*count);
  } else {
    return Refused(Refusal::kUnknown);
  }
  Lines lines;
  for (const LogEntry& entry : entries) lines.Raw(LogLine(entry));
  return Accepted(lines);
}

}  // namespace dvrsim
