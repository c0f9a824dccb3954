// Reading a camera's overlay text into its display items.
#include "live/src/frames/overlay_text.h"

#include "common/ascii.h"
#include "common/text_scan.h"
#include "live/src/config/named_values.h"
#include "live/src/state/session.h"

namespace onwatch {

using dvr::LeadingInt;
using dvr::TextScanner;

namespace {

// Compared over the length of the word: "CAMERA1" is CAMERA.
const NamedValue kTitleDisplays[] = {{"OFF", kTitleOff}, {"CAMERA", kTitleCamera}, {"PRESET", kTitlePreset},
                                     {"ALL", kTitleAll}};

void ApplyItem(std::string_view key, std::string_view value, OverlayItem& item) {
  if (dvr::EqualsIgnoringCase(key, "ID")) {
    if (!value.empty()) item.identifier = static_cast<uint8_t>(LeadingInt(value));
  } else if (dvr::EqualsIgnoringCase(key, "Display")) {
    if (auto display = MatchName(value, kTitleDisplays)) item.titleDisplay = static_cast<uint8_t>(*display);
  } else if (dvr::EqualsIgnoringCase(key, "Title")) {
    CopyTextField(item.title, value);
  } else if (dvr::EqualsIgnoringCase(key, "Position")) {
    // Compared over the length of the value: "U" is the upper left.
    if (value.empty()) return;
    if (auto position = MatchReceived(value, kTitlePositions)) item.titlePosition = static_cast<uint8_t>(*position);
  }
}

}  // namespace

void ParseCameraOverlay(std::string_view text, OverlayItem& item) {
  while (!text.empty()) {
    const size_t end = text.find(';');
    const std::string_view entry = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

    // The key runs up to the first colon and must not be empty; the value
    // runs from after it to the end of the line.
    TextScanner scanner(entry);
    std::string_view key;
    std::string_view value;
    if (!scanner.Until(':', key)) continue;
    if (scanner.Literal(":")) scanner.Rest(value);
    ApplyItem(key, value, item);
  }
}

}  // namespace onwatch
