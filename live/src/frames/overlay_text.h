// The camera overlay text an IP camera sends with each picture:
// "key:value" items separated by ";", such as
// "ID:1;Display:CAMERA;Title:Gate;Position:U-L". Keys are compared without
// regard to case; unknown keys and items without a key are ignored.
#pragma once

#include <cstdint>
#include <string_view>

namespace onwatch {

// Title display values.
enum OverlayTitleDisplay : uint8_t { kTitleOff = 0, kTitleCamera = 1, kTitlePreset = 2, kTitleAll = 3 };

// What an overlay text sets. Parsing starts from the session's current values
// and changes only what the text names.
struct OverlayItem {
  uint8_t identifier = 0;    // the camera's PTZ address
  uint8_t titleDisplay = 0;  // OverlayTitleDisplay
  uint8_t titlePosition = 0; // 0 none, 1 upper left, 2 upper right, 3 lower left, 4 lower right
  char title[32] = {};       // NUL-terminated, at most 31 characters
};

// Applies every item of text to item. Any text is safe: items of any length
// and number, without separators or values.
void ParseCameraOverlay(std::string_view text, OverlayItem& item);

}  // namespace onwatch
