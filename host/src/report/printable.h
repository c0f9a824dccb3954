// Text from a device made safe to print: control characters, which could
// move a terminal's cursor or split a line, become \xNN escapes.
#pragma once

#include <string>
#include <string_view>

namespace dvrview {

std::string Printable(std::string_view text);

}  // namespace dvrview
