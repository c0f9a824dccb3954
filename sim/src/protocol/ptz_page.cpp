// user/PTZ.cgi: a PTZ camera's limits, position and presets read, the camera
// moved, its calibration; and, on every device, the engine's camera command.
#include <cstdio>

#include "sim/src/protocol/page.h"
#include "sim/src/text/words.h"

namespace dvrsim {

namespace {

// Answers one of three info values, each a read that leaves page.changed unset.
Answer QueryState(PageContext& page) {
  const PtzState& ptz = page.state.ptz;
  if (page.Is("info", "ptz_limit")) {
    const PtzLimits& l = ptz.limits();
    return Accepted(Lines()
                        .Add("PanLLimit", l.panLeft)
                        .Add("PanRLimit", l.panRight)
                        .Add("TiltULimit", l.tiltUp)
                        .Add("TiltDLimit", l.tiltDown)
                        .Add("ZoomWLimit", l.zoomWide)
                        .Add("ZoomTLimit", l.zoomTele));
  }
  if (page.Is("info", "location")) {
    const PtzPosition& p = ptz.position();
    return Accepted(Lines()
                        .Add("Location-Pan", p.pan)
                        .Add("Location-Tilt", p.tilt)
                        .Add("Location-Zoom", p.zoom)
                        .Add("Location-Focus", p.focus));
  }
  if (page.Is("info", "preset_list")) {
    Lines lines;
    // Keys carry the preset's own number, not its place in the list: preset 3 is listed as
    // Preset.3.Name even when it comes first.
    for (const Preset& preset : ptz.presets()) lines.Add("Preset." + std::to_string(preset.number) + ".Name", preset.name);
    return Accepted(lines);
  }
  return Refused(Refusal::kUnknown);
}

// A point of the picture moves the camera so that it comes to the middle; a
// zoom width narrows or widens the view.
Answer MoveToPoint(PageContext& page) {
  std::optional<int> x = page.Int("PointX", 0, kWidestPtzValue), y = page.Int("PointY", 0, kWidestPtzValue);
  std::optional<std::string_view> resolution = page.query.Find("Resolution");
  unsigned width = 0, height = 0;
  char extra = 0;
  // The %c catches trailing text: "640x480" converts two items, "640x480p" three, and only two is
  // accepted. Zero sizes would divide by zero below, and the upper bound keeps the casts to int
  // and the products within range.
  if (!x || !y || !resolution ||
      std::sscanf(std::string(*resolution).c_str(), "%ux%u%c", &width, &height, &extra) != 2 || width == 0 ||
      height == 0 || width > kWidestPtzValue || height > kWidestPtzValue) {
    return Refused(Refusal::kInvalid);
  }
  PtzPosition p = page.state.ptz.position();
  // The full picture width stands for 60 units of pan and the full height for 45 of tilt, counted
  // from the middle. At 640x480, point (480, 120) gives pan + 160 * 60 / 640 = +15. Its tilt term
  // is -120 * 45 / 480 = -11 after truncation, and subtracting it raises tilt by 11, as y grows
  // downwards.
  p.pan += (*x - static_cast<int>(width) / 2) * 60 / static_cast<int>(width);
  p.tilt -= (*y - static_cast<int>(height) / 2) * 45 / static_cast<int>(height);
  if (page.query.Has("Direction")) {
    std::optional<int> zoomWidth = page.Int("ZoomWidth", 0, kWidestPtzValue);
    if (!zoomWidth || (!page.Is("Direction", "zoom_in") && !page.Is("Direction", "zoom_out"))) {
      return Refused(Refusal::kInvalid);
    }
    // The 1 makes even a ZoomWidth of 0 move the zoom by one unit. A width of 320 in a 640 picture
    // gives 1 + 320 * 20 / 640 = 11.
    const int step = 1 + *zoomWidth * 20 / static_cast<int>(width);
    p.zoom += page.Is("Direction", "zoom_in") ? step : -step;
  }
  page.state.ptz.MoveTo(p);
  page.changed = true;
  return Accepted();
}

Answer SetPtz(PageContext& page) {
  // Calibration is looked at before info, so a query holding both is taken as calibration. The
  // three steps are only acknowledged: no state changes and the camera does not move.
  if (page.query.Has("calibration")) {
    for (const char* step : {"start", "storage", "exit"}) {
      if (page.Is("calibration", step)) return Accepted();
    }
    return Refused(Refusal::kInvalid);
  }
  if (page.Is("info", "coordinates")) return MoveToPoint(page);
  if (!page.Is("info", "location")) return Refused(Refusal::kUnknown);
  // Starting from the current position lets Mode 4 replace the pan alone and keep tilt, zoom and
  // focus.
  PtzPosition p = page.state.ptz.position();
  if (page.Is("Mode", "4")) {
    std::optional<int> pan = page.Int("LocationP", -kWidestPtzValue, kWidestPtzValue);
    if (!pan) return Refused(Refusal::kInvalid);
    p.pan = *pan;
  } else if (page.Is("Mode", "2")) {
    // Mode 2 sets all four axes at once, so one missing or out-of-range value refuses the move.
    std::optional<int> pan = page.Int("LocationP", -kWidestPtzValue, kWidestPtzValue), tilt = page.Int("LocationT", -kWidestPtzValue, kWidestPtzValue),
                       zoom = page.Int("LocationZ", -kWidestPtzValue, kWidestPtzValue), focus = page.Int("LocationF", -kWidestPtzValue, kWidestPtzValue);
    if (!pan || !tilt || !zoom || !focus) return Refused(Refusal::kInvalid);
    p = {*pan, *tilt, *zoom, *focus};
  } else {
    return Refused(Refusal::kInvalid);
  }
  page.state.ptz.MoveTo(p);
  page.changed = true;
  return Accepted();
}

// The engine's camera command: the four words of its command block.
Answer Command(PageContext& page) {
  for (const char* word : {"target", "flags", "command", "value"}) {
    std::optional<std::string_view> text = page.query.Find(word);
    // Parsed as 64 bits, because a word may go up to 4294967295, which does not fit a 32-bit int.
    // All four words must be present; their values do not affect the answer.
    std::optional<int64_t> value = text ? ParseInt(*text) : std::nullopt;
    if (!value || *value < 0 || *value > 0xFFFFFFFFll) return Refused(Refusal::kInvalid);
  }
  return Accepted();
}

}  // namespace

Answer PtzPage(PageContext& page) {
  // Tested before the PTZ check, so a device without PTZ still accepts the engine's command.
  if (page.Is("action", "command")) return Command(page);
  if (!page.state.facts.ptz) return Refused(Refusal::kUnknown);
  if (page.Is("action", "query")) return QueryState(page);
  if (page.Is("action", "set")) return SetPtz(page);
  return Refused(Refusal::kUnknown);
}

}  // namespace dvrsim
