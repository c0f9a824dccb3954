// supervisor/NetworkBk.cgi: the DVR's disks, searches of its recordings and
// the list they give, and its remote control switch.
#include <algorithm>

#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// The pages accept hdd_num from 0 to kDisks - 1, which leaves only 0.
constexpr int kDisks = 1;  // disk 0

// Six numbers "year month day hour minute second".
std::optional<int64_t> StartTime(std::string_view text) {
  // The order of the fields is the order of the numbers in the text: "2026 12 18 13 5 0" is
  // 13:05:00 on 18 December 2026.
  DeviceTime t;
  int* fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
  for (int* field : fields) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    size_t end = text.find(' ');
    std::optional<int64_t> value = ParseInt(text.substr(0, end));
    // Only keeps the number small enough for an int field; whether it is a real month or hour is
    // left to MillisecondsOf.
    if (!value || *value < 0 || *value > 9999) return std::nullopt;
    *field = static_cast<int>(*value);
    // The rest still begins with its space, which the next round strips along with any others.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  }
  return MillisecondsOf(t);
}

// Only stores what to look for; SearchList does the matching afresh on each call. The changed flag
// stays unset, so starting a search does not by itself save the state.
Answer StartSearch(PageContext& page, std::string_view kind) {
  std::optional<int> disk = page.Int("hdd_num", 0, kDisks - 1);
  std::optional<std::string_view> start = page.query.Find("start_time");
  std::optional<int64_t> from = start ? StartTime(*start) : std::nullopt;
  if (!disk || !from) return Refused(Refusal::kInvalid);
  int channel = 0;
  // A playback search takes no channel from the request and keeps 0, which matches every channel.
  if (kind != "playback") {
    std::optional<int> c = page.Int("channel", 0, page.state.facts.channels);
    if (!c) return Refused(Refusal::kInvalid);
    channel = *c;
  }
  page.state.searchStart = {*disk, std::string(kind), channel, *from};
  return Accepted();
}

// The recordings the last search found: from its start time on, of its kind
// and channel (channel 0: any), a page of DVR.Search.MaxList at a time.
Answer SearchList(PageContext& page) {
  std::optional<int> disk = page.Int("hdd_num", 0, kDisks - 1);
  std::optional<int> list = page.Int("list_num", 0, 1000000);
  if (!disk || !list || !page.query.Has("command")) return Refused(Refusal::kInvalid);
  const SearchStart& search = page.state.searchStart;
  // At least 1, because a page size of 0 would make every page empty.
  const int pageSize = std::max(1, page.state.settings.GetInt("DVR.Search.MaxList", 1000));
  Lines lines;
  int matched = 0;
  for (const RecordingEntry& recording : page.state.recordings) {
    // Compares the end of the recording, so one already running at the start time counts. For a
    // search from 13:00:00, a 60-second recording begun at 12:59:30 ends at 13:00:30 and is kept;
    // one of 20 seconds is passed over. The widening to 64 bits comes before the multiplication,
    // so long recordings do not overflow.
    if (recording.start + int64_t{recording.seconds} * 1000 < search.from) continue;
    // A playback search takes recordings of every kind.
    if (search.kind != "playback" && recording.kind != search.kind) continue;
    if (search.channel != 0 && recording.channel != search.channel) continue;
    // Counts matches only, so pages are cut from the filtered list: with a page size of 1000,
    // list_num 1 gives matches 1000 to 1999, counted from 0.
    const int index = matched++;
    if (index < *list * pageSize || index >= (*list + 1) * pageSize) continue;
    lines.Raw(recording.name + " " + std::to_string(recording.channel) + " " + SlashText(TimeOf(recording.start)));
  }
  // A page beyond the last match is a success without data lines.
  return Accepted(lines);
}

}  // namespace

// Playback and event searches set the search that a later search_list query reads, so the client
// has to start one before it asks for the list.
Answer NetworkBkPage(PageContext& page) {
  if (page.state.facts.kind != DeviceKind::kDvr) return Refused(Refusal::kUnknown);
  if (page.Is("action", "query") && page.Is("type", "hdd")) {
    return Accepted(Lines().Add("ACTIVE", page.state.settings.GetInt("DVR.Misc.CurrentHddNum", 0)).Add("HDD", 0));
  }
  if (page.Is("action", "query") && page.Is("type", "search_list")) return SearchList(page);
  if (page.Is("action", "playback")) return StartSearch(page, "playback");
  if (page.Is("action", "event_search")) {
    if (page.Is("event", "alarm")) return StartSearch(page, "alarm");
    if (page.Is("event", "motion")) return StartSearch(page, "motion");
    return Refused(Refusal::kInvalid);
  }
  if (page.Is("action", "retr")) {
    // Any command but "on" or "off" is refused before the switch is touched.
    if (!page.Is("command", "on") && !page.Is("command", "off")) return Refused(Refusal::kInvalid);
    page.state.remoteControl = page.Is("command", "on");
    return Accepted();
  }
  return Refused(Refusal::kUnknown);
}

}  // namespace dvrsim
