// The serial command templates: one row per PTZ camera kind (0..28), one entry
// per command number (0..1023). A template is a text of byte tokens that
// ExpandTemplate turns into the bytes a device relays to its camera. Rows 8,
// 11, 18, 24, 25, 26, 27 and 28 hold entries for commands 0..84; every other
// entry is empty. An entry whose length token is "0x00" marks a command that
// the kind does not support.
#pragma once

#include <optional>
#include <string_view>

namespace onwatch {

inline constexpr int kCameraKinds = 29;
inline constexpr int kCommandNumbers = 1024;

// The entry of (kind, command), or nothing for an empty entry or numbers out of range.
std::optional<std::string_view> CommandTemplate(int kind, int command);

}  // namespace onwatch
