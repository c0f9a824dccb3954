// The template table is written the way the device families describe their
// command sets: each line gives the rows (camera kinds) it fills, the frame
// pattern, the commands it covers and the bytes that take the places of the
// pattern's one-letter tokens, in order of their first appearance. A byte followed by "+" counts up by one
// from each command of the range to the next. A pattern without letters is a
// fixed text.
#include "live/src/ptz/command_templates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace onwatch {

namespace {

constexpr uint32_t Rows(std::initializer_list<int> kinds) {
  uint32_t mask = 0;
  for (int kind : kinds) mask |= 1u << kind;
  return mask;
}

struct Line {
  uint32_t rows;
  std::string_view pattern;
  int first;
  int last;
  std::string_view bytes;
};

// Frame patterns.
// Rows 8, 11, 26, 28: address, the 0x55 byte, three command bytes, checksum A.
constexpr std::string_view kD0 = "0x07 0xD0 0x%d 0x%1 X Y Z 0x%2";
// Rows 18, 25, the P-D frames: sync 0xFF, address, two command bytes, two
// data bytes, checksum B (address to data).
constexpr std::string_view kPd = "0x07 0xFF 0x%b A B C D 0x%6";
// Rows 18, 25, presets: a section that goes to preset N, then one that stores it.
constexpr std::string_view kPdPreset =
    "0x12 0x%7 0x07 0xFF 0x%b 0x00 0x07 0x00 N 0x%6 0x%7 0x07 0xFF 0x%b 0x00 0x03 0x00 N 0x%6";
// Row 24: one key byte X.
constexpr std::string_view kC0 = "0x05 0xFF 0xC0 0x%d X 0x7F";
// Row 27: one key byte X.
constexpr std::string_view kKey = "0x02 X 0x00";

constexpr uint32_t kRows8_11_26 = Rows({8, 11, 26});
constexpr uint32_t kRows8_11_26_28 = Rows({8, 11, 26, 28});
constexpr uint32_t kRows18_25 = Rows({18, 25});

// clang-format off
constexpr Line kTable[] = {
    // rows                pattern     commands  bytes
    {kRows8_11_26,         kD0,         0, 15,   "50 00+ 00"},
    {kRows8_11_26_28,      kD0,        24, 24,   "4B FF EF"},
    {kRows8_11_26_28,      kD0,        30, 30,   "4B FE FF"},
    {kRows8_11_26_28,      kD0,        31, 31,   "4B FD FF"},
    {kRows8_11_26_28,      kD0,        32, 32,   "4B F7 FF"},
    {kRows8_11_26_28,      kD0,        33, 33,   "4B FB FF"},
    {kRows8_11_26_28,      kD0,        46, 46,   "4B FF 7F"},
    {Rows({8, 26, 28}),    kD0,        47, 47,   "4B 0F FF"},
    {kRows8_11_26,         kD0,        54, 54,   "4B BF FF"},
    {kRows8_11_26,         kD0,        55, 55,   "4B EF FF"},
    {kRows8_11_26_28,      kD0,        56, 56,   "4B FF BF"},
    {kRows8_11_26,         kD0,        57, 57,   "4B DF FF"},
    {kRows8_11_26,         kD0,        58, 58,   "4B 7F FF"},
    {kRows8_11_26_28,      kD0,        62, 62,   "4B FE FF"},
    {kRows8_11_26_28,      kD0,        63, 63,   "4B FD FF"},
    {kRows8_11_26,         kD0,        67, 67,   "4B AF FF"},
    {kRows8_11_26,         kD0,        68, 68,   "4B 6F FF"},
    {kRows8_11_26,         kD0,        69, 69,   "4B 9F FF"},
    {kRows8_11_26,         kD0,        70, 70,   "4B 5F FF"},
    {Rows({11, 28}),       kD0,        80, 80,   "4B FF FD"},
    {Rows({26}), "0x07 0xD0 0x00 0x3C 0x4B 0xFF 0xFD 0x00 0x01 0x23", 80, 80, ""},

    {Rows({28}),           kD0,         0, 15,   "47 FF 00+"},
    {Rows({28}),           kD0,        54, 54,   "4B BB FF"},
    {Rows({28}),           kD0,        55, 55,   "4B EE FF"},
    {Rows({28}),           kD0,        57, 57,   "4B DD FF"},
    {Rows({28}),           kD0,        58, 58,   "4B 77 FF"},
    {Rows({28}),           kD0,        67, 67,   "4B AA FF"},
    {Rows({28}),           kD0,        68, 68,   "4B 66 FF"},
    {Rows({28}),           kD0,        69, 69,   "4B 99 FF"},
    {Rows({28}),           kD0,        70, 70,   "4B 55 FF"},
    {Rows({28}),           kD0,        81, 81,   "4B BF FF"},
    {Rows({28}),           kD0,        82, 82,   "4B EF FF"},
    {Rows({28}),           kD0,        83, 83,   "4B DF FF"},
    {Rows({28}),           kD0,        84, 84,   "4B 7F FF"},

    {kRows18_25,           kPdPreset,   0, 15,   "01+"},
    {kRows18_25,           kPd,        30, 30,   "00 20 00 00"},  // zoom tele
    {kRows18_25,           kPd,        31, 31,   "00 40 00 00"},  // zoom wide
    {kRows18_25,           kPd,        32, 32,   "01 00 00 00"},  // focus near
    {kRows18_25,           kPd,        33, 33,   "00 80 00 00"},  // focus far
    {kRows18_25,           kPd,        47, 47,   "00 00 00 00"},  // stop
    {kRows18_25,           kPd,        54, 54,   "00 04 20 20"},  // pan left
    {kRows18_25,           kPd,        55, 55,   "00 08 20 20"},  // tilt up
    {kRows18_25,           kPd,        57, 57,   "00 10 20 20"},  // tilt down
    {kRows18_25,           kPd,        58, 58,   "00 02 20 20"},  // pan right
    {kRows18_25,           kPd,        80, 80,   "40 00 30 30"},
    {Rows({18}),           kPd,        62, 62,   "00 20 00 00"},
    {Rows({18}),           kPd,        63, 63,   "00 40 00 00"},
    // Row 25 keeps frames for 62 and 63 under a length token that does not
    // read as a length, so they are refused like unsupported commands.
    {Rows({25}), "0x0D 0xFF 0x%b 0x00 0x20 0x00 0x00 0x%6", 62, 62, ""},
    {Rows({25}), "0x0D 0xFF 0x%b 0x00 0x40 0x00 0x00 0x%6", 63, 63, ""},

    {Rows({24}),           kC0,         0,  8,   "31+"},
    {Rows({24}),           kC0,         9, 15,   "41+"},
    {Rows({24}),           kC0,        18, 18,   "61"},
    {Rows({24}),           kC0,        19, 19,   "62"},
    {Rows({24}),           kC0,        20, 20,   "63"},
    {Rows({24}),           kC0,        21, 21,   "70"},
    {Rows({24}),           kC0,        42, 42,   "5A"},
    {Rows({24}),           kC0,        43, 43,   "73"},
    {Rows({24}),           kC0,        44, 44,   "4B"},
    {Rows({24}),           kC0,        46, 46,   "0D"},
    {Rows({24}),           kC0,        47, 47,   "4E"},
    {Rows({24}),           kC0,        48, 48,   "72"},
    {Rows({24}),           kC0,        49, 49,   "4C"},
    {Rows({24}),           kC0,        50, 50,   "52"},
    {Rows({24}),           kC0,        51, 51,   "55"},
    {Rows({24}),           kC0,        52, 52,   "53"},
    {Rows({24}),           kC0,        53, 53,   "50"},
    {Rows({24}),           kC0,        54, 54,   "4C"},
    {Rows({24}),           kC0,        55, 55,   "55"},
    {Rows({24}),           kC0,        56, 56,   "4D"},
    {Rows({24}),           kC0,        57, 57,   "4E"},
    {Rows({24}),           kC0,        58, 58,   "52"},

    {Rows({27}),           kKey,        0, 15,   "37+"},
    {Rows({27}),           kKey,       18, 18,   "1A"},
    {Rows({27}),           kKey,       19, 19,   "19"},
    {Rows({27}),           kKey,       20, 20,   "10"},
    {Rows({27}),           kKey,       34, 34,   "16"},
    {Rows({27}),           kKey,       35, 35,   "17"},
    {Rows({27}),           kKey,       38, 38,   "0F"},
    {Rows({27}),           kKey,       44, 44,   "26"},
    {Rows({27}),           kKey,       45, 45,   "6E"},
    {Rows({27}),           kKey,       46, 46,   "48"},
    {Rows({27}),           kKey,       47, 47,   "14"},
    {Rows({27}),           kKey,       48, 48,   "1B"},
    {Rows({27}),           kKey,       49, 49,   "5B"},
    {Rows({27}),           kKey,       50, 50,   "5A"},
    {Rows({27}),           kKey,       51, 51,   "1C"},
    {Rows({27}),           kKey,       52, 52,   "1D"},
    {Rows({27}),           kKey,       53, 53,   "13"},
    {Rows({27}),           kKey,       54, 54,   "02"},
    {Rows({27}),           kKey,       55, 55,   "00"},
    {Rows({27}),           kKey,       56, 56,   "18"},
    {Rows({27}),           kKey,       57, 57,   "01"},
    {Rows({27}),           kKey,       58, 58,   "03"},
    {Rows({27}),           kKey,       64, 64,   "27"},
    {Rows({27}),           kKey,       65, 65,   "15"},
    {Rows({27}),           kKey,       66, 66,   "25"},
    {Rows({27}),           kKey,       71, 79,   "73+"},
};
// clang-format on

// Rows with entries, and how many commands they cover.
constexpr uint32_t kFilledRows = Rows({8, 11, 18, 24, 25, 26, 27, 28});
constexpr int kFilledCommands = 85;
constexpr std::string_view kUnsupported = "0x00";

// Every line fills commands of the filled range, and gives one byte for each
// letter of its pattern.
constexpr bool IsLetterToken(std::string_view pattern, size_t i) {
  return pattern[i] >= 'A' && pattern[i] <= 'Z' && (i == 0 || pattern[i - 1] == ' ') &&
         (i + 1 == pattern.size() || pattern[i + 1] == ' ');
}
constexpr bool LinesAreWellFormed() {
  for (const Line& line : kTable) {
    bool seen[26] = {};
    int letters = 0;
    for (size_t i = 0; i < line.pattern.size(); ++i) {
      if (IsLetterToken(line.pattern, i) && !seen[line.pattern[i] - 'A']) {
        seen[line.pattern[i] - 'A'] = true;
        ++letters;
      }
    }
    int bytes = 0;
    for (size_t i = 0; i < line.bytes.size(); ++i) {
      if (line.bytes[i] != ' ' && line.bytes[i] != '+' && (i == 0 || line.bytes[i - 1] == ' ')) ++bytes;
    }
    if (letters != bytes || line.first > line.last || line.first < 0 || line.last >= kFilledCommands) return false;
    if ((line.rows & ~kFilledRows) != 0) return false;
  }
  return true;
}
static_assert(LinesAreWellFormed());

constexpr int HexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The pattern with its letter tokens replaced by the line's bytes for the
// command at offset step in the line's range: each new letter takes the next
// byte (a byte marked "+" grows by step), a letter seen before the same byte.
std::string Instantiate(const Line& line, int step) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::array<int, 26> letters;
  letters.fill(-1);
  std::string text;
  std::string_view pattern = line.pattern;
  std::string_view bytes = line.bytes;
  while (!pattern.empty()) {
    const size_t end = std::min(pattern.find(' '), pattern.size());
    const std::string_view token = pattern.substr(0, end);
    pattern.remove_prefix(std::min(end + 1, pattern.size()));
    if (!text.empty()) text.push_back(' ');
    if (token.size() != 1 || token[0] < 'A' || token[0] > 'Z') {
      text.append(token);
      continue;
    }
    int& value = letters[token[0] - 'A'];
    if (value < 0) {
      while (!bytes.empty() && bytes.front() == ' ') bytes.remove_prefix(1);
      value = HexDigit(bytes[0]) * 16 + HexDigit(bytes[1]);
      bytes.remove_prefix(2);
      if (!bytes.empty() && bytes.front() == '+') {
        value += step;
        bytes.remove_prefix(1);
      }
    }
    text += {'0', 'x', kHex[(value >> 4) & 15], kHex[value & 15]};
  }
  return text;
}

using Table = std::array<std::vector<std::string>, kCameraKinds>;

Table BuildTable() {
  Table table;
  for (int kind = 0; kind < kCameraKinds; ++kind) {
    if (kFilledRows & (1u << kind)) table[kind].assign(kFilledCommands, std::string(kUnsupported));
  }
  for (const Line& line : kTable) {
    for (int kind = 0; kind < kCameraKinds; ++kind) {
      if ((line.rows & (1u << kind)) == 0) continue;
      for (int command = line.first; command <= line.last; ++command) {
        table[kind][command] = Instantiate(line, command - line.first);
      }
    }
  }
  return table;
}

}  // namespace

std::optional<std::string_view> CommandTemplate(int kind, int command) {
  static const Table table = BuildTable();
  if (kind < 0 || kind >= kCameraKinds || command < 0 || command >= kCommandNumbers) return std::nullopt;
  const std::vector<std::string>& row = table[kind];
  if (static_cast<size_t>(command) >= row.size()) return std::nullopt;
  return row[command];
}

}  // namespace onwatch
