/*
 * Keeps the camera's position, presets and cruise anchors within their limits. Presets and anchors
 * have a number, which identifies them, and a place in their vector, which is their order; the two
 * are independent. New ones take the lowest free number, so a deleted number is used again. The
 * Restore methods keep the saved numbers and silently drop entries that do not fit.
 */
#include "sim/src/device/ptz_state.h"

#include <algorithm>

namespace dvrsim {

void PtzState::MoveTo(PtzPosition p) {
  p.pan = std::clamp(p.pan, limits_.panLeft, limits_.panRight);
  p.tilt = std::clamp(p.tilt, limits_.tiltDown, limits_.tiltUp);
  p.zoom = std::clamp(p.zoom, limits_.zoomWide, limits_.zoomTele);
  p.focus = std::clamp(p.focus, 0, 100);
  position_ = p;
}

const Preset* PtzState::FindPreset(int number) const {
  for (const Preset& preset : presets_) {
    if (preset.number == number) return &preset;
  }
  return nullptr;
}

// The cast is sound because this method is not const, so the presets are not either. The pointer
// holds only until presets are added or deleted.
Preset* PtzState::MutablePreset(int number) { return const_cast<Preset*>(FindPreset(number)); }

std::optional<int> PtzState::AddPreset(std::string_view name, PtzPosition position) {
  // With at most 15 presets here, the search below ends at 16 or lower.
  if (static_cast<int>(presets_.size()) >= kMostPresets) return std::nullopt;
  int number = 1;
  while (FindPreset(number)) ++number;
  presets_.push_back({number, std::string(name), position});
  return number;
}

bool PtzState::InsertPreset(int number, std::string_view name, PtzPosition position) {
  if (number < 1 || number > kMostPresets || static_cast<int>(presets_.size()) >= kMostPresets) return false;
  if (FindPreset(number)) {
    // The presets from that number on move up by one to make room.
    if (FindPreset(kMostPresets)) return false;
    // Every later number moves, even across a gap: inserting 2 into 1, 2, 5 leaves 1, 3, 6.
    for (Preset& preset : presets_) {
      if (preset.number >= number) ++preset.number;
    }
  }
  // After the move, number + 1 is the preset that had this number, so the new one goes just before
  // it. If there is none, it goes at the end.
  auto at = std::find_if(presets_.begin(), presets_.end(), [&](const Preset& p) { return p.number == number + 1; });
  presets_.insert(at, {number, std::string(name), position});
  return true;
}

bool PtzState::DeletePreset(int number) {
  auto found = std::find_if(presets_.begin(), presets_.end(), [&](const Preset& p) { return p.number == number; });
  if (found == presets_.end()) return false;
  presets_.erase(found);
  return true;
}

std::optional<int> PtzState::AddAnchor(int s, CruiseAnchor anchor, std::optional<int> before) {
  // The sequence number is not checked here: s must be 1 to 4.
  std::vector<CruiseAnchor>& anchors = sequence(s).anchors;
  if (static_cast<int>(anchors.size()) >= kMostAnchors) return std::nullopt;
  auto position = anchors.end();
  if (before) {
    position = std::find_if(anchors.begin(), anchors.end(), [&](const CruiseAnchor& a) { return a.number == *before; });
    // An unknown anchor to insert before is refused before anything changes.
    if (position == anchors.end()) return std::nullopt;
  }
  int number = 1;
  while (std::any_of(anchors.begin(), anchors.end(), [&](const CruiseAnchor& a) { return a.number == number; })) {
    ++number;
  }
  // Whatever number the caller put in the anchor is overwritten; with 1 and 3 in use it becomes 2.
  anchor.number = number;
  anchors.insert(position, anchor);
  return number;
}

CruiseAnchor* PtzState::MutableAnchor(int s, int number) {
  for (CruiseAnchor& anchor : sequence(s).anchors) {
    if (anchor.number == number) return &anchor;
  }
  return nullptr;
}

bool PtzState::DeleteAnchor(int s, int number) {
  std::vector<CruiseAnchor>& anchors = sequence(s).anchors;
  auto found = std::find_if(anchors.begin(), anchors.end(), [&](const CruiseAnchor& a) { return a.number == number; });
  if (found == anchors.end()) return false;
  anchors.erase(found);
  return true;
}

void PtzState::RestorePreset(Preset preset) {
  if (preset.number >= 1 && preset.number <= kMostPresets && !FindPreset(preset.number) &&
      static_cast<int>(presets_.size()) < kMostPresets) {
    presets_.push_back(std::move(preset));
  }
}

void PtzState::RestoreAnchor(int s, CruiseAnchor anchor) {
  // The range of s is tested first, because the later conditions index the sequences with it.
  if (s < 1 || s > kSequences || anchor.number < 1 || anchor.number > kMostAnchors || MutableAnchor(s, anchor.number) ||
      static_cast<int>(sequence(s).anchors.size()) >= kMostAnchors) {
    return;
  }
  sequence(s).anchors.push_back(anchor);
}

}  // namespace dvrsim
