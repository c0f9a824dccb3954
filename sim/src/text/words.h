// Small text helpers of the device's protocol: case-insensitive comparison,
// numbers read whole, and the test for text that may stand in an answer line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dvrsim {

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The whole text as a decimal integer (optional sign), or nothing.
std::optional<int64_t> ParseInt(std::string_view text);
// The same, and within [low, high].
std::optional<int> ParseIntIn(std::string_view text, int low, int high);

// Text that may be kept and answered as a value: no line breaks or other
// control bytes, which would add lines of their own to an answer.
bool IsLineSafe(std::string_view text);

// Lower-case hexadecimal of the bytes.
std::string HexOf(std::string_view bytes);

// Standard Base64 decoding; nothing for text that is not Base64.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace dvrsim
