// supervisor/Preset.cgi: a PTZ camera's presets added, inserted, updated and
// deleted.
#include "sim/src/protocol/page.h"

namespace dvrsim {

namespace {

constexpr size_t kLongestName = 15;

// Pan, tilt, zoom and focus from the query; those missing keep `base`'s.
std::optional<PtzPosition> PositionOf(PageContext& page, PtzPosition base, bool required) {
  int* fields[] = {&base.pan, &base.tilt, &base.zoom, &base.focus};
  const char* keys[] = {"pan", "tilt", "zoom", "focus"};
  for (int i = 0; i < 4; ++i) {
    if (!page.query.Has(keys[i])) {
      if (required) return std::nullopt;
      continue;
    }
    std::optional<int> value = page.Int(keys[i], -kWidestPtzValue, kWidestPtzValue);
    if (!value) return std::nullopt;
    *fields[i] = *value;
  }
  return base;
}

}  // namespace

Answer PresetPage(PageContext& page) {
  if (!page.state.facts.ptz) return Refused(Refusal::kUnknown);
  PtzState& ptz = page.state.ptz;
  // An absent or out-of-range number is not refused here, because "add" does not use it. The other
  // actions each check it before use.
  std::optional<int> number = page.Int("no", 1, PtzState::kMostPresets);
  if (page.Is("action", "del")) {
    if (!number || !ptz.DeletePreset(*number)) return Refused(Refusal::kInvalid);
  } else if (page.Is("action", "add") || page.Is("action", "insert")) {
    std::optional<std::string_view> name = page.Text("name", kLongestName);
    std::optional<PtzPosition> position = PositionOf(page, {}, true);
    if (!name || !position) return Refused(Refusal::kInvalid);
    // "add" ignores any number in the query, while "insert" needs a valid one; the && keeps
    // InsertPreset from being called without it.
    const bool added = page.Is("action", "add") ? ptz.AddPreset(*name, *position).has_value()
                                                : number && ptz.InsertPreset(*number, *name, *position);
    if (!added) return Refused(Refusal::kInvalid);
  } else if (page.Is("action", "update")) {
    Preset* preset = number ? ptz.MutablePreset(*number) : nullptr;
    if (!preset) return Refused(Refusal::kInvalid);
    std::optional<PtzPosition> position = PositionOf(page, preset->position, false);
    // A missing name keeps the preset's own, which is taken as it stands without the length and
    // character checks of Text.
    std::optional<std::string_view> name = page.query.Has("name") ? page.Text("name", kLongestName)
                                                                  : std::optional<std::string_view>(preset->name);
    // Both values are checked before either is stored, so a refused update changes nothing.
    if (!position || !name) return Refused(Refusal::kInvalid);
    // The name may be a view of preset->name itself, so a new string is built from it before the
    // old one is replaced.
    preset->name = std::string(*name);
    preset->position = *position;
  } else {
    return Refused(Refusal::kUnknown);
  }
  // Reached only when an action succeeded, since every refusal has returned by now.
  page.changed = true;
  return Accepted();
}

}  // namespace dvrsim
