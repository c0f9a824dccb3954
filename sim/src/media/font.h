// A 5 x 7 pixel font of the characters the test picture writes: digits, the
// separators of dates and times, and a few capital letters.
#pragma once

#include <array>
#include <cstdint>

namespace dvrsim {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Seven rows, the leftmost pixel in bit 4; a blank glyph for a character the
// font does not have.
std::array<uint8_t, kGlyphHeight> GlyphOf(char c);

}  // namespace dvrsim
