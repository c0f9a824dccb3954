// Serial command templates of arbitrary bytes: the first byte gives the mode,
// the second the PTZ address, the third the speed; the rest is the template.
// Whatever it holds, an expansion is whole bytes ("XX ") ending with the
// speed and an end mark. The same bytes also pick a table entry and a
// coordinate command.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "live/src/ptz/command_templates.h"
#include "live/src/ptz/template_expansion.h"

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

void RequireWholeBytes(const std::string& text, uint8_t speed) {
  if (text.size() < 6 || text.size() % 3 != 0) std::abort();
  for (size_t i = 0; i < text.size(); i += 3) {
    if (!IsHex(text[i]) || !IsHex(text[i + 1]) || text[i + 2] != ' ') std::abort();
  }
  const std::string tail = text.substr(text.size() - 6);
  const unsigned shown = std::stoul(tail.substr(0, 2), nullptr, 16);
  if (shown != speed || (tail.substr(3) != "23 " && tail.substr(3) != "32 ")) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int mode = data[0] % 3;
  const int address = data[1] == 0 ? -1 : data[1] == 255 ? 256 : data[1];
  const uint8_t speed = data[2];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  if (auto expanded = onwatch::ExpandTemplate(text, mode, address, speed)) RequireWholeBytes(*expanded, speed);

  const int kind = data[0] % 32;
  const int command = (data[1] << 2 | data[2] >> 6) % 1100;
  if (auto entry = onwatch::CommandTemplate(kind, command)) {
    if (auto expanded = onwatch::ExpandTemplate(*entry, mode, address, speed)) RequireWholeBytes(*expanded, speed);
  }
  if (size >= 11) {
    auto number = [&](size_t at) { return static_cast<int>(data[at] << 8 | data[at + 1]) - 256; };
    if (auto coordinate = onwatch::CoordinateCommand(number(3), number(5), number(7), number(9), data[1])) {
      RequireWholeBytes(*coordinate, 1);
    }
  }
  return 0;
}
