// Expanding a serial command template with a channel's PTZ address and speed.
#include "live/src/ptz/template_expansion.h"

#include <algorithm>

namespace onwatch {

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
unsigned HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

void AppendByte(std::string& out, unsigned value, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  out += {digits[(value >> 4) & 15], digits[value & 15], ' '};
}

// The template's first token after "0x" must begin with a positive decimal
// number: it is the frame's length, and "0x00" marks an unsupported command.
bool HasLength(std::string_view text) {
  if (text.size() < 3) return false;
  unsigned length = 0;
  size_t i = 2;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && length < 1000; ++i) length = length * 10 + (text[i] - '0');
  return i > 2 && length > 0;
}

class Tokens {
 public:
  explicit Tokens(std::string_view text) : rest_(text) {}
  std::optional<std::string_view> Next() {
    size_t start = rest_.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    rest_.remove_prefix(start);
    size_t end = std::min(rest_.find_first_of(" \t"), rest_.size());
    std::string_view token = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return token;
  }

 private:
  std::string_view rest_;
};

constexpr std::string_view kSectionMarker = "0x%7";

}  // namespace

std::optional<std::string> ExpandTemplate(std::string_view text, int mode, int address, uint8_t speed) {
  if (!HasLength(text)) return std::nullopt;
  const unsigned addressByte = address >= 1 && address <= 255 ? static_cast<unsigned>(address) : 0;

  std::string out;
  int position = 0;
  unsigned checksumA = 0;
  unsigned checksumB = 0;
  bool sectionTaken = false;
  auto addByte = [&](unsigned value) {
    if (position >= 1) checksumA += value;
    if (position >= 2) checksumB += value;
  };

  Tokens tokens(text);
  while (std::optional<std::string_view> token = tokens.Next()) {
    if (token->size() != 4 || token->substr(0, 2) != "0x") return std::nullopt;
    if (*token == kSectionMarker) {
      if (sectionTaken) break;
      if (mode == 1) {
        // The second frame: skip the first up to its closing marker.
        std::optional<std::string_view> skipped;
        while ((skipped = tokens.Next()) && *skipped != kSectionMarker) {
        }
        if (!skipped) return std::nullopt;
      } else if (mode != 0) {
        return std::nullopt;
      }
      // A section is a frame of its own: its bytes, positions and sums start afresh.
      out.clear();
      position = 0;
      checksumA = checksumB = 0;
      sectionTaken = true;
      continue;
    }
    const std::string_view code = token->substr(2);
    if (code == "%d" || code == "%b") {
      AppendByte(out, addressByte, false);
      addByte(addressByte);
    } else if (code == "%1") {
      AppendByte(out, 0x55, false);
      addByte(0x55);
    } else if (code == "%2") {
      AppendByte(out, checksumA & 0xFF, true);
    } else if (code == "%6") {
      AppendByte(out, checksumB & 0xFF, false);
    } else if (IsHexDigit(code[0]) && IsHexDigit(code[1])) {
      out.append(code);
      out.push_back(' ');
      addByte(HexValue(code[0]) * 16 + HexValue(code[1]));
    } else {
      return std::nullopt;
    }
    ++position;
  }
  AppendByte(out, speed, false);
  out += sectionTaken ? "32 " : "23 ";
  return out;
}

std::optional<std::string> CoordinateCommand(int x, int y, int width, int height, int address) {
  if (width < 16 || height < 12 || x < 0 || y < 0) return std::nullopt;
  const unsigned addressByte = address >= 1 && address <= 255 ? static_cast<unsigned>(address) : 0;
  const int column = x / (width / 16);
  const int row = y / (height / 12);
  const unsigned cell = static_cast<unsigned>((row % 16) * 16 + column % 16);
  std::string out = "07 D0 ";
  AppendByte(out, addressByte, false);
  out += "3C 52 ";
  AppendByte(out, cell, true);
  out += "FF ";
  // The sum of D0, the address, 3C, 52, the cell and FF.
  AppendByte(out, (addressByte + cell + 0x5D) & 0xFF, true);
  out += "01 32 ";
  return out;
}

}  // namespace onwatch
