// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) of 7-bit text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onwatch {

// Nothing for an empty text or a text holding a byte of 128 or more.
std::optional<std::string> Base64Encode(std::string_view text);

}  // namespace onwatch
