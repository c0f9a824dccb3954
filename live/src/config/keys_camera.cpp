// Keys of the camera record: system settings, image controls, presets, cruise
// sequences, tracking and detection.
#include <cstddef>
#include <cstring>
#include <string>

#include "common/text_scan.h"
#include "dvr/onwatch.h"
#include "live/src/config/config_keys.h"
#include "live/src/state/session.h"

namespace onwatch::config_keys {

using dvr::IntAfter;
using dvr::LeadingInt;
using dvr::ReadHexList;
using dvr::TextAfter;
using dvr::TextScanner;

namespace {

// Builds the key entries of the camera records and holds the actions for keys that need more than
// a plain store. Simple keys become a field offset and a store function; presets and cruise
// sequences go to actions that scan a number out of the line. Those actions keep their reading
// position in the camera record itself: a count line puts it back to the start, and anchor lines
// are taken only once their sequence has a count and an anchor list. Camera() joins the groups
// into one ordered list.
#define SYS_INT(key, member) IntKey(key, Part::kCameraSystem, offsetof(DvrCameraSystemConfig, member))
#define SYS_TEXT(key, member) \
  TextKey(key, Part::kCameraSystem, offsetof(DvrCameraSystemConfig, member), sizeof(DvrCameraSystemConfig::member))
#define SYS_NAMED(key, member, names) NamedKey(key, Part::kCameraSystem, offsetof(DvrCameraSystemConfig, member), names)
// The builder narrows the offset to uint16_t, so a member used here must start below byte 65536 of
// the record.
#define CAM_INT(key, member) IntKey(key, Part::kCamera, offsetof(DvrCameraConfig, member))
#define CAM_NAMED(key, member, names) NamedKey(key, Part::kCamera, offsetof(DvrCameraConfig, member), names)

const NamedValue kDisplays[] = {{"OFF", 0}, {"CAMERA", 1}, {"PRESET", 2}, {"ALL", 3}};
const NamedValue kCruiseModes[] = {{"Sequence", 0}, {"AutoPan", 1}};

void MaskArea(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  if (auto* camera = targets.Get<DvrCameraConfig>(Part::kCamera)) ReadHexList(value, camera->detectionMaskArea);
}

// Puts the cursor before the first entry, so the next preset line with a nonzero number fills
// entry 0. Entry bounds come from the cursor, not from the stored count.
void PresetCount(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* camera = targets.Get<DvrCameraConfig>(Part::kCamera);
  TextScanner scanner(value);
  int32_t count = 0;
  if (camera == nullptr || !scanner.Int(count)) return;
  camera->presetCount = count;
  camera->presetCursor = -1;
  camera->lastPresetNumber = 0;
}

// Moves a reading cursor on to the next entry of a table of `entries`. It
// moves only from before the first entry (-1) or from inside the table, so it
// stops one past the last entry (full). Any other value, which a host's record
// read without clearing may hold, counts as full and stays as it is.
void AdvanceCursor(int32_t& cursor, int32_t entries) {
  if (cursor >= -1 && cursor < entries) ++cursor;
}

// Presets land in entries 0, 1, 2, ... in order of arrival, one per distinct
// preset number.
void Preset(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* camera = targets.Get<DvrCameraConfig>(Part::kCamera);
  TextScanner scanner(line);
  int32_t p = 0;
  if (camera == nullptr || !scanner.Literal("Camera.Preset.P") || !scanner.Int(p)) return;
  // Only a change from the previous number moves the cursor, so the lines of one preset must
  // arrive together. After a count line, P5, P5, P9 give cursors 0, 0, 1.
  if (p != camera->lastPresetNumber) {
    camera->lastPresetNumber = p;
    AdvanceCursor(camera->presetCursor, DVR_CAMERA_PRESETS);
  }
  int32_t cursor = camera->presetCursor;
  if (cursor < 0 || cursor >= DVR_CAMERA_PRESETS) return;
  DvrPreset& preset = camera->presets[cursor];
  std::string_view value;
  // The tests store as they match, which is why some branches are empty. The chain relies on a
  // failed test leaving the scanner where it was, just after the preset number.
  if (IntAfter(scanner, ".No=", preset.number)) {
  } else if (TextAfter(scanner, ".Name=", value)) {
    CopyTextField(preset.name, value);
  } else if (IntAfter(scanner, ".Pan=", preset.pan) || IntAfter(scanner, ".Tilt=", preset.tilt) ||
             IntAfter(scanner, ".Zoom=", preset.zoom)) {
  } else {
    IntAfter(scanner, ".Focus=", preset.focus);
  }
}

// The anchor order list: the anchor numbers 1..16 of an AnchorNo text, in order.
void ReadAnchorOrder(std::string_view text, DvrCruiseSequence& sequence) {
  size_t next = 0;
  // Stops at the end of the text or when the list is full. With 3;1;20;2 the entries become 3, 1,
  // 2: the number out of range is skipped without leaving a gap.
  while (!text.empty() && next < sizeof sequence.anchorOrder) {
    size_t end = text.find(';');
    int32_t number = LeadingInt(text.substr(0, end));
    if (number >= 1 && number <= DVR_CRUISE_ANCHORS) sequence.anchorOrder[next++] = static_cast<uint8_t>(number);
    // npos + 1 wraps to 0, so going on would remove nothing and read the last number again.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Takes the scanner by value, standing just after the sequence number s. Anchors fill entries in
// order of arrival, as presets do.
void AnchorLine(TextScanner scanner, int32_t s, std::string_view line, DvrCruiseSequence& sequence) {
  // Anchor lines count only after the sequence has a positive count and a nonempty anchor list.
  if (sequence.count <= 0 || FieldText(sequence.anchorNo).empty()) return;
  // The search also demands the sequence number as to_string prints it: a line with Seq02.Anchor1
  // does not hold Seq2.Anchor and is dropped.
  const std::string marker = "Camera.Cruise.Seq" + std::to_string(s) + ".Anchor";
  if (line.find(marker) == std::string_view::npos) return;
  int32_t a = 0;
  if (!scanner.Literal(".Anchor") || !scanner.Int(a) || a < 1 || a > DVR_CRUISE_ANCHORS) return;
  if (a != sequence.lastAnchorNumber) {
    sequence.lastAnchorNumber = a;
    AdvanceCursor(sequence.anchorCursor, DVR_CRUISE_ANCHORS);
  }
  int32_t cursor = sequence.anchorCursor;
  if (cursor < 0 || cursor >= DVR_CRUISE_ANCHORS) return;
  DvrCruiseAnchor& anchor = sequence.anchors[cursor];
  // The preset line is the one that records the anchor number; the other fields leave it alone.
  // Camera.Cruise.Seq2.Anchor3.PresetNo=7 as the first anchor line after the count sets anchors[0]
  // of sequences[1] to presetNo 7 and number 3.
  if (IntAfter(scanner, ".PresetNo=", anchor.presetNo)) {
    anchor.number = a;
  } else if (IntAfter(scanner, ".DwellTime=", anchor.dwellTime) || IntAfter(scanner, ".Speed.Pan=", anchor.speedPan) ||
             IntAfter(scanner, ".Speed.Tilt=", anchor.speedTilt) ||
             IntAfter(scanner, ".Speed.Zoom=", anchor.speedZoom)) {
  } else {
    IntAfter(scanner, ".Speed.Focus=", anchor.speedFocus);
  }
}

void CruiseSequence(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* camera = targets.Get<DvrCameraConfig>(Part::kCamera);
  TextScanner scanner(line);
  int32_t s = 0;
  if (camera == nullptr || !scanner.Literal("Camera.Cruise.Seq") || !scanner.Int(s)) return;
  // Sequence numbers start at 1 and index the array as s - 1, so this range check must stay ahead
  // of the access.
  if (s < 1 || s > DVR_CRUISE_SEQUENCES) return;
  DvrCruiseSequence& sequence = camera->sequences[s - 1];
  std::string_view value;
  int32_t count = 0;
  if (TextAfter(scanner, ".Name=", value)) {
    CopyTextField(sequence.name, value);
  } else if (IntAfter(scanner, ".Count=", count)) {
    // A new count restarts the anchor entries at 0 for the lines that follow.
    sequence.count = count;
    sequence.anchorCursor = -1;
    sequence.lastAnchorNumber = 0;
  } else if (TextAfter(scanner, ".AnchorNo=", value)) {
    CopyTextField(sequence.anchorNo, value);
    // A later read of one sequence's anchor list replaces its order list.
    if (!targets.clearFirst) std::memset(sequence.anchorOrder, 0, sizeof sequence.anchorOrder);
    ReadAnchorOrder(value, sequence);
  } else {
    AnchorLine(scanner, s, line, sequence);
  }
}

// The image controls in the order the device lists them, with their place in the record.
struct ImageControl {
  const char* name;
  size_t offset;
};
constexpr ImageControl kImageControls[] = {
    {"Mirror", offsetof(DvrCameraConfig, mirror)},           {"BackLight", offsetof(DvrCameraConfig, backLight)},
    {"Brightness", offsetof(DvrCameraConfig, brightness)},   {"Colorness", offsetof(DvrCameraConfig, colorness)},
    {"AGC", offsetof(DvrCameraConfig, agc)},                 {"Sharpness", offsetof(DvrCameraConfig, sharpness)},
    {"Iris", offsetof(DvrCameraConfig, iris)},               {"Shutter", offsetof(DvrCameraConfig, shutter)},
    {"WhiteBalance", offsetof(DvrCameraConfig, whiteBalance)}, {"AutoFocus", offsetof(DvrCameraConfig, autoFocus)},
};
// Offsets inside one DvrImageControl, added to the control's own offset in the camera record.
constexpr struct {
  const char* suffix;
  size_t offset;
} kImageValues[] = {{".Value=", offsetof(DvrImageControl, value)},
                    {".Default=", offsetof(DvrImageControl, defaultValue)},
                    {".Max=", offsetof(DvrImageControl, max)},
                    {".Min=", offsetof(DvrImageControl, min)}};

std::vector<KeyEntry> ImageControlKeys() {
  // The key texts live as long as the tables that refer to them.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> texts;
    for (const ImageControl& control : kImageControls) {
      for (const auto& value : kImageValues) texts.push_back(std::string("Camera.General.") + control.name + value.suffix);
    }
    // Views into the strings are taken only once the vector is complete, because growth moves the
    // strings and a short one may hold its text inside itself.
    return texts;
  }();
  std::vector<KeyEntry> entries;
  size_t k = 0;
  for (const ImageControl& control : kImageControls) {
    // Runs the same two loops as the text builder so that k stays in step: keys[5] is the
    // BackLight .Default= text and goes with the defaultValue of backLight. A change to one loop
    // order must be made in both.
    for (const auto& value : kImageValues) entries.push_back(IntKey(keys[k++], Part::kCamera, control.offset + value.offset));
  }
  return entries;
}

}  // namespace

std::vector<KeyEntry> CameraSystem() {
  return {
      SYS_INT("Camera.System.ID=", id),
      SYS_NAMED("Camera.System.Display=", display, kDisplays),
      SYS_TEXT("Camera.System.Title=", title),
      SYS_TEXT("Camera.System.Position=", position),
      SYS_NAMED("Camera.System.IsTiltUpLimit=", isTiltUpLimit, kYesNo),
      SYS_NAMED("Camera.System.LocalControl=", localControl, kEnableDisable),
      SYS_TEXT("Camera.System.TurboStep=", turboStep),
      SYS_TEXT("Camera.System.Baudrate=", baudrate),
      SYS_INT("Camera.System.Speed.Pan=", speedPan),
      SYS_INT("Camera.System.Speed.Tilt=", speedTilt),
      SYS_INT("Camera.System.Speed.Zoom=", speedZoom),
      SYS_INT("Camera.System.Speed.Focus=", speedFocus),
      SYS_INT("Camera.System.ExposureLimits=", exposureLimits),
  };
}

std::vector<KeyEntry> Camera() {
  std::vector<KeyEntry> detection = {
      CAM_INT("Camera.Detection.Sensitivity=", detectionSensitivity),
      CAM_INT("Camera.Detection.LS=", detectionLs),
      CustomKey("Camera.Detection.MaskArea=", &MaskArea, Part::kCamera),
  };
  std::vector<KeyEntry> rest = {
      CustomKey("Camera.Preset.Count=", &PresetCount, Part::kCamera),
      CustomKey("Camera.Preset.P", &Preset, Part::kCamera),
      CAM_NAMED("Camera.Cruise.Mode=", cruiseMode, kCruiseModes),
      CAM_NAMED("Camera.Cruise.SmartSorting=", cruiseSmartSorting, kEnableDisable),
      CAM_INT("Camera.Cruise.ActiveSeq=", cruiseActiveSeq),
      CAM_INT("Camera.Cruise.AutoPan.LeftLimit.Pan=", autoPanLeftLimit),
      CAM_INT("Camera.Cruise.AutoPan.RightLimit.Pan=", autoPanRightLimit),
      CAM_INT("Camera.Cruise.AutoPan.Speed.Pan=", autoPanSpeed),
      CustomKey("Camera.Cruise.Seq", &CruiseSequence, Part::kCamera),
      CAM_INT("Camera.Tracking.LimitP1=", trackingLimitP1),
      CAM_INT("Camera.Tracking.LimitP2=", trackingLimitP2),
      CAM_INT("Camera.Tracking.Time=", trackingTime),
  };
  // Concat copies the entries but not the key texts, whose storage is static. When a line holds
  // keys of several groups, the earlier group decides.
  return Concat({detection, ImageControlKeys(), rest});
}

}  // namespace onwatch::config_keys
