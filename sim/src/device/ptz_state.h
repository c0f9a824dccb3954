// A PTZ camera's movable state: where it points, its presets in the order the
// camera keeps them, and its cruise sequences of anchors.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvrsim {

struct PtzPosition {
  int pan = 0;
  int tilt = 0;
  int zoom = 0;
  int focus = 0;
};

// The camera's mechanical limits.
struct PtzLimits {
  int panLeft = -170;
  int panRight = 170;
  int tiltUp = 90;
  int tiltDown = -10;
  int zoomWide = 0;
  int zoomTele = 100;
};

struct Preset {
  int number = 0;  // 1..16
  std::string name;
  PtzPosition position;
};

struct CruiseAnchor {
  int number = 0;  // 1..16 within its sequence
  int presetNumber = 0;
  int dwellTime = 0;
  int speedPan = 0;
  int speedTilt = 0;
  int speedZoom = 0;
  int speedFocus = 0;
};

struct CruiseSequence {
  std::string name;
  std::vector<CruiseAnchor> anchors;  // in tour order
};

class PtzState {
 public:
  static constexpr int kMostPresets = 16;
  static constexpr int kSequences = 4;
  static constexpr int kMostAnchors = 16;

  const PtzLimits& limits() const { return limits_; }
  const PtzPosition& position() const { return position_; }
  void MoveTo(PtzPosition position);  // kept within the limits

  const std::vector<Preset>& presets() const { return presets_; }
  const Preset* FindPreset(int number) const;
  // The lowest free number for a new preset, appended; nothing when full.
  std::optional<int> AddPreset(std::string_view name, PtzPosition position);
  // A preset of a given number: presets from that number on move up by one.
  // False when the number is outside 1..16 or no room is left.
  bool InsertPreset(int number, std::string_view name, PtzPosition position);
  Preset* MutablePreset(int number);
  bool DeletePreset(int number);

  CruiseSequence& sequence(int s) { return sequences_[s - 1]; }  // s 1..4
  const CruiseSequence& sequence(int s) const { return sequences_[s - 1]; }
  // A new anchor with the lowest free number, at the end of the tour, or
  // before anchor `before` when given; its number, or nothing when full.
  std::optional<int> AddAnchor(int s, CruiseAnchor anchor, std::optional<int> before);
  CruiseAnchor* MutableAnchor(int s, int number);
  bool DeleteAnchor(int s, int number);

  // Back from the state file, as they were saved.
  void RestorePreset(Preset preset);
  void RestoreAnchor(int s, CruiseAnchor anchor);

 private:
  PtzLimits limits_;
  PtzPosition position_;
  std::vector<Preset> presets_;
  CruiseSequence sequences_[kSequences];
};

}  // namespace dvrsim
