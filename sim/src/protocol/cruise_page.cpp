// supervisor/Cruise.cgi: a PTZ camera's cruise: its mode and auto-pan
// settings, and the anchors of its four sequences.
#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// "p;t;z" (or fewer): the speeds given, into the anchor.
bool ReadSpeeds(std::string_view text, CruiseAnchor& anchor) {
  // The order of the fields is the order of the numbers in the text; speedFocus is not among them
  // and keeps its value.
  int* fields[] = {&anchor.speedPan, &anchor.speedTilt, &anchor.speedZoom};
  for (int* field : fields) {
    size_t end = text.find(';');
    std::optional<int> value = ParseIntIn(text.substr(0, end), 0, 255);
    if (!value) return false;
    *field = *value;
    // No further semicolon means this was the last number: "40;50" sets pan and tilt and leaves
    // zoom alone.
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
  // Reached after three numbers that were each followed by a semicolon: "1;2;3;" is taken,
  // "1;2;3;4" is refused.
  return text.empty();
}

// The anchor's preset, dwell time and speeds from the query; what is missing
// stays as it is when not required.
bool ReadAnchor(PageContext& page, CruiseAnchor& anchor, bool required) {
  // The preset number is needed in both cases, for a new anchor and for an update. Fields are
  // written as they are read, so after a false return the anchor may be half filled and the caller
  // must drop it.
  std::optional<int> preset = page.Int("preset_no", 1, PtzState::kMostPresets);
  if (!preset) return false;
  anchor.presetNumber = *preset;
  if (page.query.Has("dwell_time")) {
    std::optional<int> dwell = page.Int("dwell_time", 0, 3600);
    if (!dwell) return false;
    anchor.dwellTime = *dwell;
  } else if (required) {
    return false;
  }
  if (std::optional<std::string_view> speed = page.query.Find("speed")) return ReadSpeeds(*speed, anchor);
  // Without a speed an update is complete, while a new anchor is refused.
  return !required;
}

// Carries out the four anchor actions; CruisePage lets no other action through, so the last branch
// is update_anchor.
Answer Anchors(PageContext& page, std::string_view action) {
  PtzState& ptz = page.state.ptz;
  std::optional<int> s = page.Int("sequence", 1, PtzState::kSequences);
  if (!s) return Refused(Refusal::kInvalid);
  // Empty when the number is missing or out of range. Each branch decides what that means:
  // deleting, inserting and updating refuse it, adding does not look at it.
  std::optional<int> number = page.Int("anchor_no", 1, PtzState::kMostAnchors);
  if (action == "del_anchor") {
    if (!number || !ptz.DeleteAnchor(*s, *number)) return Refused(Refusal::kInvalid);
  } else if (action == "add_anchor" || action == "insert_anchor") {
    CruiseAnchor anchor;
    if (!ReadAnchor(page, anchor, true)) return Refused(Refusal::kInvalid);
    if (action == "insert_anchor" && !number) return Refused(Refusal::kInvalid);
    // The number is passed on only for an insert; for add_anchor it is dropped even when the
    // request has one.
    if (!ptz.AddAnchor(*s, anchor, action == "insert_anchor" ? number : std::nullopt)) {
      return Refused(Refusal::kInvalid);
    }
  } else {
    CruiseAnchor* anchor = number ? ptz.MutableAnchor(*s, *number) : nullptr;
    // The update works on a copy, so a request refused halfway leaves the stored anchor unchanged.
    CruiseAnchor updated = anchor ? *anchor : CruiseAnchor{};
    if (!anchor || !ReadAnchor(page, updated, false)) return Refused(Refusal::kInvalid);
    *anchor = updated;
  }
  page.changed = true;
  return Accepted();
}

// The settings items: every one is checked before any is kept.
Answer CruiseSettings(PageContext& page) {
  struct Change {
    std::string key;
    std::string value;
  };
  // Changes wait here, and the new sequence name in naming, until the last check has passed; only
  // then are they written, so a refusal keeps nothing.
  std::vector<Change> changes;
  std::optional<std::pair<int, std::string>> naming;
  // True when the item is absent or in range, false only when it is given and cannot be used. An
  // item in range is queued under its settings key.
  auto number = [&](const char* item, const char* key, int low, int high) {
    if (!page.query.Has(item)) return true;
    std::optional<int> value = page.Int(item, low, high);
    if (value) changes.push_back({key, std::to_string(*value)});
    return value.has_value();
  };
  if (page.query.Has("mode")) {
    if (!page.Is("mode", "Sequence") && !page.Is("mode", "AutoPan")) return Refused(Refusal::kInvalid);
    changes.push_back({"Camera.Cruise.Mode", page.Is("mode", "Sequence") ? "Sequence" : "AutoPan"});
  }
  if (page.query.Has("smart_sorting")) {
    if (!page.Is("smart_sorting", "ENABLE") && !page.Is("smart_sorting", "DISABLE")) return Refused(Refusal::kInvalid);
    changes.push_back({"Camera.Cruise.SmartSorting", page.Is("smart_sorting", "ENABLE") ? "ENABLE" : "DISABLE"});
  }
  // The chain stops at the first bad item; what was queued by then is dropped with the refusal.
  if (!number("activeseq", "Camera.Cruise.ActiveSeq", 1, PtzState::kSequences) ||
      !number("left", "Camera.Cruise.AutoPan.LeftLimit.Pan", -kWidestPtzValue, kWidestPtzValue) ||
      !number("right", "Camera.Cruise.AutoPan.RightLimit.Pan", -kWidestPtzValue, kWidestPtzValue) ||
      !number("speed", "Camera.Cruise.AutoPan.Speed.Pan", 0, 255)) {
    return Refused(Refusal::kInvalid);
  }
  // Either item starts a renaming, but both are needed to finish it: a sequence without a name is
  // refused, and so is a name without a sequence.
  if (page.query.Has("sequence") || page.query.Has("name")) {
    std::optional<int> s = page.Int("sequence", 1, PtzState::kSequences);
    std::optional<std::string_view> name = page.Text("name", 15);
    if (!s || !name) return Refused(Refusal::kInvalid);
    naming.emplace(*s, std::string(*name));
  }
  // A request that names nothing to change is an error, not an empty success.
  if (changes.empty() && !naming) return Refused(Refusal::kInvalid);
  for (const Change& change : changes) page.state.settings.Put(change.key, change.value);
  // Names live in the PTZ state with their sequence, not among the stored settings, so they are
  // written apart from the queued changes.
  if (naming) page.state.ptz.sequence(naming->first).name = naming->second;
  page.changed = true;
  return Accepted();
}

}  // namespace

Answer CruisePage(PageContext& page) {
  if (!page.state.facts.ptz) return Refused(Refusal::kUnknown);
  std::optional<std::string_view> action = page.query.Find("action");
  // A request without an action is a settings request, just like "autopan".
  if (!action || *action == "autopan") return CruiseSettings(page);
  for (std::string_view known : {"add_anchor", "insert_anchor", "update_anchor", "del_anchor"}) {
    if (*action == known) return Anchors(page, known);
  }
  return Refused(Refusal::kUnknown);
}

}  // namespace dvrsim
