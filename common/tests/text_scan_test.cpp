// The scanf-like scanner: the conversions' edges (overflow, the "0x" rule,
// signs) and that a failed step leaves its output and the cursor alone.
#include "common/text_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace dvr::testing {
namespace {

// Runs TextScanner and the helper readers over short literals, checking the value together with
// the unread rest, since later steps start from that rest. Outputs are preset where a failure must
// leave them alone. The Int cases cover both ends of int32_t: 2147483648 is one too large and
// becomes the maximum, while -2147483648 is still exact.
TEST(TextScannerTest, DecimalsClampAtTheEdgesOfInt32) {
  struct Case {
    const char* text;
    int32_t value;
    const char* rest;
  };
  const Case cases[] = {
      {" \t\n+42x", 42, "x"},
      {"-2147483648", std::numeric_limits<int32_t>::min(), ""},
      {"2147483648", std::numeric_limits<int32_t>::max(), ""},
      {"-99999999999999999999999", std::numeric_limits<int32_t>::min(), ""},
      {"00012 3", 12, " 3"},
  };
  for (const Case& c : cases) {
    TextScanner scanner(c.text);
    int32_t value = 0;
    ASSERT_TRUE(scanner.Int(value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(scanner.rest(), c.rest) << c.text;
  }
}

// In "0xg" no hex digit follows the x, so the value is the single 0 and "xg" stays unread. A minus
// sign negates modulo 2^32, which turns "-1" into 0xFFFFFFFF.
TEST(TextScannerTest, HexTakesItsPrefixOnlyBeforeADigitAndSaturates) {
  struct Case {
    const char* text;
    uint32_t value;
    const char* rest;
  };
  const Case cases[] = {
      {"0x1F,", 0x1F, ","},  {"0Xff", 0xFF, ""},          {"0xg", 0, "xg"},
      {"-1", 0xFFFFFFFFu, ""}, {"123456789abc", 0xFFFFFFFFu, ""}, {"  aB", 0xAB, ""},
  };
  for (const Case& c : cases) {
    TextScanner scanner(c.text);
    uint32_t value = 7;
    ASSERT_TRUE(scanner.Hex(value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(scanner.rest(), c.rest) << c.text;
  }
}

TEST(TextScannerTest, AFailedStepChangesNothing) {
  // Int and Hex both pass the spaces and the sign before they find no digit, so they have to go
  // back to the start.
  TextScanner scanner("  -x");
  int32_t number = 5;
  uint32_t hex = 6;
  std::string_view word = "kept";
  EXPECT_FALSE(scanner.Int(number));
  EXPECT_FALSE(scanner.Hex(hex));
  EXPECT_FALSE(scanner.Literal("x"));
  EXPECT_EQ(number, 5);
  EXPECT_EQ(hex, 6u);
  EXPECT_EQ(scanner.rest(), "  -x");
  EXPECT_FALSE(TextScanner("   ").Word(word));
  EXPECT_FALSE(TextScanner(":rest").Until(':', word));
  EXPECT_FALSE(TextScanner("").AnyChar());
  EXPECT_EQ(word, "kept");
}

TEST(TextScannerTest, WordsFieldsAndLists) {
  TextScanner scanner("name  value:tail\nnext");
  std::string_view word, until, rest;
  ASSERT_TRUE(scanner.Word(word));
  // Until stops in front of the colon, so AnyChar must step over it before Rest reads the tail.
  ASSERT_TRUE(scanner.Until(':', until));
  ASSERT_TRUE(scanner.AnyChar());
  ASSERT_TRUE(scanner.Rest(rest));
  EXPECT_EQ(word, "name");
  EXPECT_EQ(until, "  value");
  EXPECT_EQ(rest, "tail");

  int32_t n = 0;
  std::string_view text;
  EXPECT_TRUE(IntAfter(TextScanner("CH3"), "CH", n));
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(TextAfter(TextScanner(".Name="), ".Name=", text));  // the value needs a byte
  EXPECT_EQ(LeadingInt("  -17abc"), -17);
  EXPECT_EQ(LeadingInt("abc"), 0);

  std::array<int32_t, 3> values{9, 9, 9};
  // "zz" ends the list after two values, and the third element keeps its 9.
  EXPECT_EQ(ReadHexList("a,0x10,zz", values), 2u);
  EXPECT_EQ(values, (std::array<int32_t, 3>{0xA, 0x10, 9}));
  std::array<uint8_t, 2> bytes{};
  // 0x1ff keeps its low byte 0xFF, and the 3 is not read because the span is full.
  EXPECT_EQ(ReadHexBytes("1ff,2,3", bytes), 2u);
  EXPECT_EQ(bytes, (std::array<uint8_t, 2>{0xFF, 2}));
}

}  // namespace
}  // namespace dvr::testing
