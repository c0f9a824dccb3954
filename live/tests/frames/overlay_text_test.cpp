// The camera overlay text parser on its own: the keys, the forms of values it
// accepts, and texts that are not what a camera sends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "live/src/frames/overlay_text.h"

namespace onwatch::testing {
namespace {

OverlayItem Start() {
  OverlayItem item;
  item.identifier = 7;
  item.titleDisplay = kTitleCamera;
  item.titlePosition = 2;
  std::strcpy(item.title, "Old");
  return item;
}

TEST(OverlayTextTest, Items) {
  struct Case {
    const char* text;
    int identifier, display, position;
    const char* title;
  };
  const Case cases[] = {
      {"ID:12;Display:ALL;Title:Gate;Position:D-L", 12, 3, 3, "Gate"},
      {"id:3;DISPLAY:off;title:x;position:d-r", 3, 0, 4, "x"},
      {"Display:PRESET", 7, 2, 2, "Old"},
      {"Display:CAMERA1;Position:U", 7, 1, 1, "Old"},  // over the word's / the value's length
      {"Display:CAM;Position:U-LEFT", 7, 1, 2, "Old"}, // neither matches: both stay
      {"Display:;Position:;ID:", 7, 1, 2, "Old"},      // empty values change nothing
      {"Title:", 7, 1, 2, ""},                         // but an empty title clears it
      {"ID:300", 44, 1, 2, "Old"},                     // one byte
      {"ID:abc;ID: -2", 254, 1, 2, "Old"},
      {"Title:a:b:c", 7, 1, 2, "a:b:c"},               // the value runs to the end of the line
      {"Title:first line\nsecond", 7, 1, 2, "first line"},
      {";;;Title:T;;", 7, 1, 2, "T"},
      {":Title;Colour:red;Title", 7, 1, 2, ""},        // no key, an unknown key, no value
      {"Display CAMERA Title Gate", 7, 1, 2, "Old"},   // no separators at all
      {"", 7, 1, 2, "Old"},
  };
  for (const Case& c : cases) {
    OverlayItem item = Start();
    ParseCameraOverlay(c.text, item);
    EXPECT_EQ(item.identifier, c.identifier) << c.text;
    EXPECT_EQ(item.titleDisplay, c.display) << c.text;
    EXPECT_EQ(item.titlePosition, c.position) << c.text;
    EXPECT_STREQ(item.title, c.title) << c.text;
  }
}

TEST(OverlayTextTest, LongTitlesAreCutAndManyItemsAreRead) {
  OverlayItem item = Start();
  ParseCameraOverlay("Title:" + std::string(500, 'T'), item);
  EXPECT_EQ(std::string(item.title), std::string(31, 'T'));

  std::string many;
  for (int i = 0; i < 1000; ++i) many += "Title:t" + std::to_string(i) + ";Colour:red;";
  many += "Position:D-R";
  item = Start();
  ParseCameraOverlay(many, item);
  EXPECT_STREQ(item.title, "t999");
  EXPECT_EQ(item.titlePosition, 4);
}

TEST(OverlayTextTest, TextsWithZeroBytesAreReadToTheirLength) {
  const std::string text("Title:a\0b;Position:U-R", 22);
  OverlayItem item = Start();
  ParseCameraOverlay(text, item);
  EXPECT_STREQ(item.title, "a") << "a title is text up to its first zero byte";
  EXPECT_EQ(item.titlePosition, 2);
}

}  // namespace
}  // namespace onwatch::testing
