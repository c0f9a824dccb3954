// The serial command template table, template expansion with its sections and
// checksums, and the coordinate command. The P-D rows are checked against an
// independent implementation of the published Pelco-D frame rule.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "live/src/ptz/command_templates.h"
#include "live/src/ptz/template_expansion.h"

namespace onwatch {
namespace {

// The bytes of an expansion text ("07 FF 01 ... "), or nothing when the text
// is not two hexadecimal digits and a space per byte.
std::optional<std::vector<int>> Bytes(const std::string& text) {
  if (text.size() % 3 != 0) return std::nullopt;
  std::vector<int> bytes;
  for (size_t i = 0; i < text.size(); i += 3) {
    if (text[i + 2] != ' ') return std::nullopt;
    bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string Expand(int kind, int command, int mode, int address, uint8_t speed) {
  std::optional<std::string_view> text = CommandTemplate(kind, command);
  if (!text) return "(none)";
  return ExpandTemplate(*text, mode, address, speed).value_or("(refused)");
}

TEST(CommandTableTest, EightRowsHoldCommandsUpTo84) {
  const std::set<int> filled = {8, 11, 18, 24, 25, 26, 27, 28};
  for (int kind = 0; kind < kCameraKinds; ++kind) {
    for (int command = 0; command < kCommandNumbers; ++command) {
      const bool expected = filled.count(kind) != 0 && command <= 84;
      EXPECT_EQ(CommandTemplate(kind, command).has_value(), expected) << kind << " " << command;
    }
  }
  EXPECT_FALSE(CommandTemplate(-1, 0));
  EXPECT_FALSE(CommandTemplate(29, 0));
  EXPECT_FALSE(CommandTemplate(8, 1024));
  EXPECT_EQ(*CommandTemplate(8, 3), "0x07 0xD0 0x%d 0x%1 0x50 0x03 0x00 0x%2");
  EXPECT_EQ(*CommandTemplate(11, 47), "0x00");  // unsupported marker
  EXPECT_EQ(*CommandTemplate(26, 80), "0x07 0xD0 0x00 0x3C 0x4B 0xFF 0xFD 0x00 0x01 0x23");
}

// Spot checks of each family through the expansion, with checksum A written
// out by hand: the sum of the bytes after the length byte.
TEST(CommandTableTest, FamiliesExpandToTheirFrames) {
  struct Case {
    int kind, command, address;
    std::string text;
  } cases[] = {
      {8, 0, 1, "07 D0 01 55 50 00 00 76 01 23 "},   // D0+01+55+50 = 0x176
      {26, 15, 1, "07 D0 01 55 50 0F 00 85 01 23 "},
      {11, 80, 1, "07 D0 01 55 4B FF FD 6D 01 23 "},  // D0+01+55+4B+FF+FD = 0x36D
      {28, 3, 1, "07 D0 01 55 47 FF 03 6F 01 23 "},   // D0+01+55+47+FF+03 = 0x26F
      {28, 84, 2, "07 D0 02 55 4B 7F FF F0 01 23 "},  // D0+02+55+4B+7F+FF = 0x2F0
      {24, 9, 2, "05 FF C0 02 41 7F 01 23 "},
      {24, 8, 2, "05 FF C0 02 39 7F 01 23 "},
      {27, 15, 1, "02 46 00 01 23 "},
      {27, 79, 1, "02 7B 00 01 23 "},
      {26, 80, 1, "07 D0 00 3C 4B FF FD 00 01 23 01 23 "},
      {11, 47, 1, "(refused)"},
      {8, 80, 1, "(refused)"},
      {27, 16, 1, "(refused)"},
      {25, 62, 1, "(refused)"},  // its length token reads 0
      {3, 0, 1, "(none)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.kind, c.command, 0, c.address, 1), c.text) << c.kind << "/" << c.command;
}

// The published Pelco-D frame: sync 0xFF, address, command 1, command 2,
// data 1, data 2, and the sum of address to data 2 modulo 256.
std::vector<int> PelcoD(int address, int command1, int command2, int data1, int data2) {
  return {0xFF, address, command1, command2, data1, data2, (address + command1 + command2 + data1 + data2) % 256};
}

struct PelcoCommand {
  int command;
  int command1, command2, data1, data2;
};
// What each command means in Pelco-D: zoom tele 0x20 and wide 0x40, focus near
// (command 1 bit 0) and far 0x80, stop, pan left 0x04 / right 0x02 and tilt up
// 0x08 / down 0x10 at speed 0x20; 80 is the family's own command 0x40 with
// speeds 0x30.
constexpr PelcoCommand kPelcoCommands[] = {
    {30, 0, 0x20, 0, 0},       {31, 0, 0x40, 0, 0},       {32, 0x01, 0, 0, 0},       {33, 0, 0x80, 0, 0},
    {47, 0, 0, 0, 0},          {54, 0, 0x04, 0x20, 0x20}, {55, 0, 0x08, 0x20, 0x20}, {57, 0, 0x10, 0x20, 0x20},
    {58, 0, 0x02, 0x20, 0x20}, {80, 0x40, 0, 0x30, 0x30},
};
constexpr int kGoToPreset = 0x07;
constexpr int kSetPreset = 0x03;

TEST(PelcoDTest, RowsEighteenAndTwentyFiveAreThePublishedFrames) {
  for (int kind : {18, 25}) {
    std::vector<PelcoCommand> commands(std::begin(kPelcoCommands), std::end(kPelcoCommands));
    if (kind == 18) {
      commands.push_back({62, 0, 0x20, 0, 0});
      commands.push_back({63, 0, 0x40, 0, 0});
    }
    std::set<int> supported;
    for (int address : {1, 2, 127, 255}) {
      for (const PelcoCommand& c : commands) {
        SCOPED_TRACE(::testing::Message() << "row " << kind << " command " << c.command << " address " << address);
        std::vector<int> expected = {7};
        for (int b : PelcoD(address, c.command1, c.command2, c.data1, c.data2)) expected.push_back(b);
        expected.push_back(3);     // the speed
        expected.push_back(0x23);  // end of a single frame
        EXPECT_EQ(Bytes(Expand(kind, c.command, 0, address, 3)), expected);
        supported.insert(c.command);
      }
      // Presets 1..16: the first section goes to the preset, the second stores it.
      for (int command = 0; command <= 15; ++command) {
        SCOPED_TRACE(::testing::Message() << "row " << kind << " preset command " << command << " address " << address);
        for (auto [mode, action] : {std::pair{0, kGoToPreset}, {1, kSetPreset}}) {
          std::vector<int> expected = {7};
          for (int b : PelcoD(address, 0, action, 0, command + 1)) expected.push_back(b);
          expected.push_back(1);
          expected.push_back(0x32);  // end of a sectioned template
          EXPECT_EQ(Bytes(Expand(kind, command, mode, address, 1)), expected);
        }
        supported.insert(command);
      }
    }
    // And nothing else expands.
    for (int command = 0; command < kCommandNumbers; ++command) {
      EXPECT_EQ(Expand(kind, command, 0, 1, 1).front() != '(', supported.count(command) != 0)
          << "row " << kind << " command " << command;
    }
  }
}

TEST(TemplateExpansionTest, TokensSectionsAndAddresses) {
  // The stop command of a P-D camera at address 1, speed 1.
  EXPECT_EQ(Expand(18, 47, 0, 1, 1), "07 FF 01 00 00 00 00 01 01 23 ");
  // Address bytes and checksum B in lower case, checksum A in upper case.
  EXPECT_EQ(ExpandTemplate("0x03 0xab 0x%b 0x%6", 0, 0xBC, 0xDE), "03 ab bc bc de 23 ");
  EXPECT_EQ(ExpandTemplate("0x03 0xab 0x%b 0x%2", 0, 0xBC, 0), "03 ab bc 67 00 23 ");
  // An address outside 1..255 is sent as 0.
  for (int address : {0, 256, -1}) EXPECT_EQ(Expand(18, 47, 0, address, 1), "07 FF 00 00 00 00 00 00 01 23 ");
  // Tabs separate tokens too.
  EXPECT_EQ(ExpandTemplate("0x03\t0xAA  0x%1", 0, 1, 2), "03 AA 55 02 23 ");

  struct Bad {
    std::string text;
    int mode;
  } refused[] = {
      {"", 0},           {"0", 0},          {"0x", 0},          {"0x00 0xFF", 0},  {"0x0D 0xFF", 0},
      {"0xGG", 0},       {"0x07 0xZZ", 0},  {"0x07 0x%9", 0},   {"0x07 FFF", 0},   {"0x07 0xFFF", 0},
      {"0x07 0x%7 0x01", 1},  // mode 1 needs a second section
      {"0x07 0x%7 0x01 0x%7 0x02", 2},
  };
  for (const Bad& bad : refused) EXPECT_FALSE(ExpandTemplate(bad.text, bad.mode, 1, 1)) << bad.text;
  // Sections: mode 0 takes the first, mode 1 the second; positions restart.
  EXPECT_EQ(ExpandTemplate("0x09 0x%7 0x02 0x10 0x%6 0x%7 0x02 0x20 0x%2", 0, 1, 5), "02 10 00 05 32 ");
  EXPECT_EQ(ExpandTemplate("0x09 0x%7 0x02 0x10 0x%6 0x%7 0x02 0x20 0x%2", 1, 1, 5), "02 20 20 05 32 ");
}

TEST(CoordinateCommandTest, CellOfA16By12Grid) {
  struct Case {
    int x, y, width, height, address;
    int cell;  // -1: refused
  } cases[] = {
      {176, 120, 352, 240, 1, 6 * 16 + 8},  // the centre: column 176/22, row 120/20
      {0, 0, 352, 240, 1, 0},
      {351, 239, 352, 240, 255, 11 * 16 + 15},
      {0, 480, 352, 240, 1, 8 * 16},         // row 24 wraps to 8
      {10, 10, 720, 576, 300, 0},           // address outside 1..255: 0
      {10, 10, 15, 240, 1, -1},
      {10, 10, 352, 11, 1, -1},
      {-1, 10, 352, 240, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " in " << c.width << "x" << c.height);
    std::optional<std::string> text = CoordinateCommand(c.x, c.y, c.width, c.height, c.address);
    if (c.cell < 0) {
      EXPECT_FALSE(text);
      continue;
    }
    ASSERT_TRUE(text);
    const int address = c.address >= 1 && c.address <= 255 ? c.address : 0;
    const int sum = (0xD0 + address + 0x3C + 0x52 + c.cell + 0xFF) % 256;
    EXPECT_EQ(Bytes(*text), (std::vector<int>{0x07, 0xD0, address, 0x3C, 0x52, c.cell, 0xFF, sum, 0x01, 0x32}));
  }
  EXPECT_EQ(CoordinateCommand(176, 120, 352, 240, 1), "07 D0 01 3C 52 68 FF C6 01 32 ");
}

}  // namespace
}  // namespace onwatch
