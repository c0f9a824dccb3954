// Expansion of serial command templates and the coordinate command: the text a
// device relays to a PTZ camera, each byte as two hexadecimal characters
// followed by a space, ending with the speed byte and an end mark.
//
// Template tokens (separated by spaces or tabs), each "0x" and two characters:
//   two hexadecimal digits  a literal byte, written as it stands
//   %d, %b                  the PTZ address (lower case)
//   %1                      the byte 0x55
//   %2                      checksum A (upper case): bytes from position 1 on
//   %6                      checksum B: bytes from position 2 on
//   %7                      a section marker: a template may hold two
//                           frames, of which mode 0 takes the first, mode 1
//                           the second
// Position 0 of a template or of a section is its length byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onwatch {

// Nothing when the template is not usable: its length token does not read as
// a positive decimal number (the mark of an unsupported command), a token is
// malformed, or the mode asks for a section the template does not have. An
// address outside 1..255 is sent as 0.
std::optional<std::string> ExpandTemplate(std::string_view text, int mode, int address, uint8_t speed);

// The command that centres a camera on the cell of a 16 x 12 grid over a
// picture of width x height holding the point (x, y); grid numbers past the
// edge wrap round. Nothing for a picture smaller than the grid or a negative
// point.
std::optional<std::string> CoordinateCommand(int x, int y, int width, int height, int address);

}  // namespace onwatch
