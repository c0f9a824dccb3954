/*
 * Walks the settings a category names and hands each to a callback, first the stored ones, then
 * those made on the spot from presets, cruise sequences and accounts. The made lines go into a
 * temporary Settings, so the same Category call selects from both sets. MayName decides beforehand
 * whether making a group is worth the work. Nothing here changes the device state.
 */
#include "sim/src/protocol/config_lines.h"

#include <string>

namespace dvrsim {

namespace {

void AccountLines(const Users& users, Settings& out) {
  out.Put("Account.Maxuser", std::to_string(users.maxUsers()));
  out.Put("Account.AnonymousLogin", users.anonymousLogin() ? "ENABLE" : "DISABLE");
  // Users are numbered by their place in the list, from 1, so removing one shifts the numbers of
  // those after it.
  int n = 0;
  for (const User& user : users.all()) {
    const std::string prefix = "Account.User" + std::to_string(++n) + ".";
    out.Put(prefix + "Username", user.name);
    // The device keeps only a hash of each password and never shows one.
    out.Put(prefix + "Password", "");
    out.Put(prefix + "Level", LevelText(user.level));
    out.Put(prefix + "Lifetime", user.lifetime);
  }
}

// Keys use the preset's own number, not its place: presets 2 and 7 give a Count of 2 with the
// groups P2 and P7.
void PresetLines(const PtzState& ptz, Settings& out) {
  out.Put("Camera.Preset.Count", std::to_string(ptz.presets().size()));
  for (const Preset& preset : ptz.presets()) {
    const std::string prefix = "Camera.Preset.P" + std::to_string(preset.number) + ".";
    out.Put(prefix + "No", std::to_string(preset.number));
    out.Put(prefix + "Name", preset.name);
    out.Put(prefix + "Pan", std::to_string(preset.position.pan));
    out.Put(prefix + "Tilt", std::to_string(preset.position.tilt));
    out.Put(prefix + "Zoom", std::to_string(preset.position.zoom));
    out.Put(prefix + "Focus", std::to_string(preset.position.focus));
  }
}

// Per sequence its name, count and anchor order come before the anchors,
// which a reader takes only once it knows them.
void CruiseLines(const PtzState& ptz, Settings& out) {
  for (int s = 1; s <= PtzState::kSequences; ++s) {
    const CruiseSequence& sequence = ptz.sequence(s);
    const std::string prefix = "Camera.Cruise.Seq" + std::to_string(s) + ".";
    // The anchor numbers in list order, joined by semicolons: anchors 1, 2 and 3 give "1;2;3", and
    // a sequence without anchors gives an empty text.
    std::string order;
    for (const CruiseAnchor& anchor : sequence.anchors) {
      if (!order.empty()) order += ";";
      order += std::to_string(anchor.number);
    }
    out.Put(prefix + "Name", sequence.name);
    out.Put(prefix + "Count", std::to_string(sequence.anchors.size()));
    out.Put(prefix + "AnchorNo", order);
    for (const CruiseAnchor& a : sequence.anchors) {
      const std::string anchor = prefix + "Anchor" + std::to_string(a.number) + ".";
      out.Put(anchor + "PresetNo", std::to_string(a.presetNumber));
      out.Put(anchor + "DwellTime", std::to_string(a.dwellTime));
      out.Put(anchor + "Speed.Pan", std::to_string(a.speedPan));
      out.Put(anchor + "Speed.Tilt", std::to_string(a.speedTilt));
      out.Put(anchor + "Speed.Zoom", std::to_string(a.speedZoom));
      out.Put(anchor + "Speed.Focus", std::to_string(a.speedFocus));
    }
  }
}

// Whether a category may name some of the made lines under `root` ("Camera"):
// only then are they made.
bool MayName(std::string_view category, std::string_view root) {
  // A rough test that may say yes too often but must not say no wrongly, as that would lose lines.
  // "Camera.Cruise.*" starts with the root; "Camera" and "Cam*" are cut at the star, if there is
  // one, and are then a beginning of "Camera."; "Network.*" is neither. The exact choice is left
  // to Category.
  return category == "*" || category.starts_with(root) ||
         root.starts_with(category.substr(0, category.find('*')));
}

}  // namespace

bool ForEachConfigurationLine(const DeviceState& state, std::string_view category,
                              const std::function<void(std::string_view key, std::string_view value)>& line) {
  bool any = false;
  for (const Setting* setting : state.settings.Category(category)) {
    line(setting->key, setting->value);
    any = true;
  }
  // Lives only until the return, so the callback must copy any key or value it wants to keep.
  Settings made;
  // A device without PTZ gets no preset or cruise lines, even for "*".
  if (state.facts.ptz && MayName(category, "Camera.")) {
    PresetLines(state.ptz, made);
    CruiseLines(state.ptz, made);
  }
  if (MayName(category, "Account.")) AccountLines(state.users, made);
  for (const Setting* setting : made.Category(category)) {
    line(setting->key, setting->value);
    any = true;
  }
  return any;
}

}  // namespace dvrsim
