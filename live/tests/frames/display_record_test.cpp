// The display record of a picture: its picture fields, the overlay of each
// device family (IP camera overlay texts, extra texts, a titled DVR's date and
// camera titles), the converted frame buffer, and the pictures that are
// ignored.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "live/tests/frames/support/picture_fixture.h"

namespace onwatch::testing {
namespace {

// Builds pictures, delivers them through the engine's callback and reads back the display record
// that the host's display callback received.
class DisplayRecordTest : public PictureTest {
 protected:
  // A null text leaves its flag at 0, while an empty string sets the flag with nothing in the
  // field. The two cases give different display texts. Longer texts are cut to the field and
  // terminated.
  DvrLiveImage WithOverlay(const char* overlay, const char* extra = nullptr) {
    DvrLiveImage image = Picture();
    if (overlay != nullptr) {
      image.overlayTextPresent = 1;
      std::snprintf(image.overlayText, sizeof image.overlayText, "%s", overlay);
    }
    if (extra != nullptr) {
      image.extraTextPresent = 1;
      std::snprintf(image.extraText, sizeof image.extraText, "%s", extra);
    }
    return image;
  }

  // Shows one picture and returns its display record.
  DvrDisplayRecord ShowOne(int n, const DvrLiveImage& image) {
    // One picture must give exactly one record. Repeated calls can expect this because Shown hands
    // over just the records that arrived since it was last asked.
    EXPECT_TRUE(Show(n, image));
    std::vector<DvrDisplayRecord> shown = Shown();
    EXPECT_EQ(shown.size(), 1u);
    // EXPECT_EQ does not end the test, so an empty list must be caught here; back() on it would be
    // undefined.
    return shown.empty() ? DvrDisplayRecord{} : shown.back();
  }

  // Unchecked cast: valid for the titled types used here, 31, 39 and 40.
  DvrTitleBlock& Titles(int n) { return *static_cast<DvrTitleBlock*>(Record(n).deviceBlock); }
};

TEST_F(DisplayRecordTest, PictureFieldsReachTheDisplayRecordAndTheImageInfo) {
  const int n = StartDevice(7);
  ASSERT_GT(n, 0);
  SetRecording(n, 1);
  // The values differ from field to field, so two fields swapped on the way would be noticed.
  DvrLiveImage image = Picture(704, 480);
  image.pictureByte1 = 11;
  image.pictureByte2 = 22;
  image.pictureByte3 = 33;
  image.pictureByte4 = 44;
  image.valueA = -1;
  image.valueB = 2;
  image.valueC = 3;
  image.viewKind = 3;
  image.viewValue = 9;
  image.timeStampValid = 1;
  image.timeStamp = SYSTEMTIME{2008, 2, 5, 29, 13, 14, 15, 16};
  image.infoTextPresent = 1;
  std::strcpy(image.infoText, "info");

  const DvrDisplayRecord d = ShowOne(n, image);
  DvrLiveSession& record = Record(n);
  EXPECT_EQ(d.fromLive, 1);
  // Compares pointers: the record refers to the session's own name instead of holding a copy, so
  // it depends on the session record staying in place.
  EXPECT_EQ(d.name, record.name);
  EXPECT_STREQ(d.name, "Live1");
  EXPECT_EQ(d.pixels, pixels.data());
  EXPECT_EQ(d.width, 704);
  EXPECT_EQ(d.height, 480);
  EXPECT_EQ(d.one212, 1);
  EXPECT_EQ(d.one220, 1);
  EXPECT_EQ(d.recordingState, 1);
  EXPECT_EQ(d.pictureByte1, 11);
  EXPECT_EQ(d.pictureByte2, 22);
  EXPECT_EQ(d.pictureByte3, 33);
  EXPECT_EQ(d.infoTextPresent, 1);
  EXPECT_EQ(Text(d.infoText), "info");
  EXPECT_EQ(d.viewKind, 3);
  EXPECT_EQ(d.viewValue, 9);
  EXPECT_EQ(Text(d.overlayText), "");

  // The size and the view are also stored with the session, where they outlive the display
  // callback.
  EXPECT_EQ(record.frameWidth, 704);
  EXPECT_EQ(record.frameHeight, 480);
  EXPECT_EQ(record.login.viewKind, 3);
  EXPECT_EQ(record.login.viewValue, 9);
  EXPECT_EQ(Kept(n).videoWidth, 704);
  EXPECT_EQ(Kept(n).videoHeight, 480);
  const DvrImageInfo& info = record.imageInfo;
  EXPECT_EQ(Text(info.sessionName), "Live1");
  EXPECT_EQ(info.timeStampValid, 1);
  EXPECT_EQ(info.pictureByte4, 44);
  EXPECT_EQ(info.valueA, -1);
  EXPECT_EQ(info.valueB, 2);
  EXPECT_EQ(info.valueC, 3);
  EXPECT_EQ(info.timeStamp.wDay, 29);
  EXPECT_EQ(info.width, 704);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.pictureByte1, 11);
  EXPECT_EQ(info.pictureByte2, 22);

  // The info text is shown only when the picture says it is there.
  image.infoTextPresent = 0;
  EXPECT_EQ(Text(ShowOne(n, image).infoText), "");
}

TEST_F(DisplayRecordTest, PicturesThatAreIgnored) {
  const int n = StartDevice(7);
  // This session has a display callback, so being hidden is the one thing that keeps its picture
  // from being shown.
  const int idle = StartDevice(7, true);
  ASSERT_GT(idle, 0);
  Switchdisplay(0, 1, static_cast<unsigned char>(idle), 0);  // hidden
  struct Case {
    int session, width, height;
    const char* why;
  };
  // INT_MIN has no positive counterpart in an int, so a check that first took the absolute value
  // would overflow. The hidden session gets an ordinary 352 x 240 picture, so its size cannot be
  // the reason it is ignored.
  const Case cases[] = {
      {n, 0, 240, "width 0"},           {n, 352, -240, "negative height"},
      {n, -1, -1, "negative size"},     {n, INT_MAX, 240, "huge width"},
      {n, 352, 16385, "huge height"},   {n, INT_MIN, INT_MIN, "the most negative size"},
      {idle, 352, 240, "a hidden session"},
  };
  // Discards the messages posted while the sessions started; what is found after the loop can then
  // come from the pictures alone.
  window.Take();
  for (const Case& c : cases) {
    ASSERT_TRUE(Show(c.session, Picture(c.width, c.height))) << c.why;
    EXPECT_EQ(sink.Count(), 0u) << c.why;
    // An ignored picture leaves no trace in the session either, unlike one that is taken but not
    // composed.
    EXPECT_EQ(Record(c.session).frameWidth, 0) << c.why;
  }
  EXPECT_TRUE(window.Take().empty());
  // Records that are no pictures at all.
  engine.Deliver(n, [](const DvrLiveCallbacks& callbacks) { callbacks.getRawImage(1, 0, 0); });
  // Session 17 is above the highest number, 16. The address does not point to a picture, so the
  // call has to be turned down by its session number before anything is read through it.
  EXPECT_EQ(QIV_GetRawImage(17, reinterpret_cast<long>(&cases), 0), 0);
  EXPECT_EQ(sink.Count(), 0u);
}

TEST_F(DisplayRecordTest, ASessionNotYetStartedShowsNothing) {
  engine.SetDevice("10.60.9.9", DeviceOfType(1));
  DvrLoginParams block = HostBlock("10.60.9.9");
  // Logs in without the fixture's StartDevice, so the session is connected but no run has been
  // started for it.
  const int n = Login(0, nullptr, &block, nullptr, 0);
  ASSERT_GT(n, 0);
  ASSERT_TRUE(Show(n, Picture()));
  EXPECT_EQ(Record(n).frameWidth, 0);
}

// An overlay text is a list of key:value items separated by semicolons. Keys and values are
// matched without regard to case, and the items may come in any order.
TEST_F(DisplayRecordTest, IpCameraOverlayTextsSetTheTitle) {
  struct Case {
    uint16_t type;
    const char* overlay;  // nullptr: no overlay text
    const char* extra;    // nullptr: no extra text
    const char* shown;    // overlay text of the display record
    // 0 when no position was read, 1 for U, 2 for U-R, 4 for D-R; the next test has D-L as 3.
    int position;
    // 1 after Display:CAMERA or Display:ALL, 0 after PRESET or OFF. The title itself is stored in
    // all four cases, so PRESET keeps "Yard" but shows just "Motion".
    int titleShow;
    const char* title;    // the session's title afterwards
  };
  // The title and the extra text are joined by a carriage return. The extra text's flag decides
  // this, not its length: type 24 has the flag set with an empty text and shows "Dock\r".
  const Case cases[] = {
      {1, "ID:3;Display:CAMERA;Title:Gate;Position:D-R", nullptr, "Gate", 4, 1, "Gate"},
      {2, "Display:ALL;Title:Yard", "Motion", "Yard\rMotion", 0, 1, "Yard"},
      {3, "Display:PRESET;Title:Yard;Position:U-R", "Motion", "Motion", 2, 0, "Yard"},
      {4, "display:camera;title:Hall;position:u", nullptr, "Hall", 1, 1, "Hall"},
      {5, "Display:OFF;Title:Hall", nullptr, "", 0, 0, "Hall"},
      {6, "Display CAMERA Title Gate", nullptr, "", 0, 0, ""},  // no separators: no item has a value
      {24, "Title:Dock;Display:CAMERA;Colour:red", "", "Dock\r", 0, 1, "Dock"},
      {25, "", "Alarm", "Alarm", 0, 0, ""},
      // Cameras of the extra-option family do not read overlay texts.
      {22, "Display:CAMERA;Title:Gate", "Alarm", "Alarm", 0, 0, ""},
      {35, "Display:CAMERA;Title:Gate", nullptr, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.overlay ? c.overlay : "(none)");
    const int n = StartDevice(c.type);
    ASSERT_GT(n, 0);
    const DvrDisplayRecord d = ShowOne(n, WithOverlay(c.overlay, c.extra));
    EXPECT_EQ(Text(d.overlayText), c.shown);
    EXPECT_EQ(d.titlePosition, c.position);
    EXPECT_EQ(Record(n).login.titleShow, c.titleShow);
    EXPECT_EQ(Text(Record(n).login.cameraTitle), c.title);
    // Ends the session so that the next case starts without a stored title. Otherwise "Hall" would
    // still be there in the case that expects an empty one.
    ASSERT_EQ(Logout(static_cast<unsigned char>(n)), 1);
  }
}

TEST_F(DisplayRecordTest, TheCameraTitleStaysUntilAnOverlayTextChangesIt) {
  const int n = StartDevice(1);
  ShowOne(n, WithOverlay("Display:CAMERA;Title:Gate;Position:D-L"));
  // Later pictures without an overlay text keep the title.
  const DvrDisplayRecord later = ShowOne(n, WithOverlay(nullptr, "Alarm"));
  EXPECT_EQ(Text(later.overlayText), "Gate\rAlarm");
  EXPECT_EQ(later.titlePosition, 3);
  // A text whose overlay flag is off is not read.
  DvrLiveImage unflagged = WithOverlay("Display:OFF");
  unflagged.overlayTextPresent = 0;
  // The title comes from the session, but the extra text belongs to a single picture: "Alarm" is
  // gone, and the carriage return with it.
  EXPECT_EQ(Text(ShowOne(n, unflagged).overlayText), "Gate");
}

TEST_F(DisplayRecordTest, TextsWithoutTerminatorsStayInTheirFields) {
  const int n = StartDevice(1);
  DvrLiveImage image = Picture();
  image.overlayTextPresent = 1;
  std::memset(image.overlayText, 'A', sizeof image.overlayText);  // no NUL, no separator
  // Copies six characters without a terminator, so the field still has no NUL and reading must
  // stop at its size.
  std::memcpy(image.overlayText, "Title:", 6);
  image.extraTextPresent = 1;
  std::memset(image.extraText, 'E', sizeof image.extraText);
  image.infoTextPresent = 1;
  // A different letter in each field makes text that runs over into a neighbouring field visible.
  std::memset(image.infoText, 'I', sizeof image.infoText);
  const DvrDisplayRecord d = ShowOne(n, image);
  EXPECT_EQ(Text(Record(n).login.cameraTitle), std::string(31, 'A')) << "cut to the title's 31 characters";
  EXPECT_EQ(Text(d.infoText), std::string(63, 'I'));
  EXPECT_EQ(Text(d.overlayText), std::string(64, 'E')) << "the extra text alone: the title is not shown";
}

// Type 17 is not among the cameras whose overlay texts are read, so the flagged title is neither
// shown nor stored.
TEST_F(DisplayRecordTest, OtherDevicesShowTheExtraTextAlone) {
  const int n = StartDevice(17);
  EXPECT_EQ(Text(ShowOne(n, WithOverlay("Display:CAMERA;Title:Gate", "Motion")).overlayText), "Motion");
  EXPECT_EQ(Record(n).login.titleShow, 0);
}

TEST_F(DisplayRecordTest, TitledDvrShowsItsDateInTheChosenFormat) {
  const int n = StartDevice(31);
  ASSERT_GT(n, 0);
  // Titles dereferences this pointer in the loop below, so the test must stop here if it is null.
  ASSERT_NE(Record(n).deviceBlock, nullptr);
  struct Case {
    int dateFormat;
    SYSTEMTIME stamp;
    uint8_t valid;
    const char* shown;
  };
  // SYSTEMTIME lists year, month, day of week, day, so {2008, 2, 5, 29} is Friday 29 February
  // 2008. Format 0 puts the year first, 1 the month, and 2 the day, as does the unknown value -7.
  // Months 0 and 13 lie just outside the twelve names. A stamp marked not valid gives an empty
  // text, not the error text.
  const Case cases[] = {
      {0, {2008, 2, 5, 29, 13, 14, 15, 0}, 1, "2008/Feb/29 13:14:15"},
      {1, {2008, 2, 5, 29, 13, 14, 15, 0}, 1, "Feb/29/2008 13:14:15"},
      {2, {2008, 2, 5, 29, 13, 14, 15, 0}, 1, "29/Feb/2008 13:14:15"},
      {-7, {1999, 12, 0, 31, 23, 59, 59, 0}, 1, "31/Dec/1999 23:59:59"},
      {0, {2008, 2, 5, 29, 13, 14, 15, 0}, 0, ""},
      {0, {30000, 1, 0, 1, 0, 0, 0, 0}, 1, "Invalid datetime"},
      {0, {2008, 13, 0, 1, 0, 0, 0, 0}, 1, "Invalid datetime"},
      {0, {2008, 0, 0, 1, 0, 0, 0, 0}, 1, "Invalid datetime"},
      {0, {65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535}, 1, "Invalid datetime"},
  };
  for (const Case& c : cases) {
    Titles(n).dateFormat = c.dateFormat;
    // The extra text is present in all cases and must stay hidden, even where the date is empty.
    DvrLiveImage image = WithOverlay(nullptr, "not shown on a titled DVR");
    image.timeStampValid = c.valid;
    image.timeStamp = c.stamp;
    const DvrDisplayRecord d = ShowOne(n, image);
    EXPECT_EQ(Text(d.overlayText), c.shown) << c.dateFormat;
    EXPECT_EQ(d.titlePosition, 1) << "titled DVRs show their titles upper left";
  }
}

TEST_F(DisplayRecordTest, TitledDvrShowsTheTitlesOfTheCamerasInView) {
  const int four = StartDevice(31);
  DvrTitleBlock& titles = Titles(four);
  titles.titleDisplay = 1;
  std::strcpy(titles.titles[0], "A");
  std::strcpy(titles.titles[2], "C");
  struct Case {
    int view;
    const char* titleText;
  };
  // View 1 shows all four cameras and ends each title with a carriage return, empty ones included:
  // "A\r", "\r", "C\r", "\r". Views 2 to 5 show titles[view - 2] alone, so view 4 gives titles[2],
  // "C". Other views show nothing.
  const Case cases[] = {{1, "A\r\rC\r\r"}, {2, "A"}, {3, ""}, {4, "C"}, {5, ""}, {6, ""}, {0, ""}};
  for (const Case& c : cases) {
    titles.view = c.view;
    EXPECT_EQ(Text(ShowOne(four, Picture()).titleText), c.titleText) << "view " << c.view;
  }
  // Back to the view that showed titles above, so that the empty text can be due to titleDisplay
  // alone.
  titles.view = 1;
  titles.titleDisplay = 0;
  EXPECT_EQ(Text(ShowOne(four, Picture()).titleText), "") << "titles not shown";

  // These types take the view from the picture instead of the title block, and put the title into
  // the camera's own slot rather than into titleText.
  for (uint16_t type : {39, 40}) {
    const int n = StartDevice(type);
    DvrTitleBlock& block = Titles(n);
    block.titleDisplay = 1;
    std::strcpy(block.titles[4], "Five");
    std::strcpy(block.titles[15], "Sixteen");
    // 5 and 16 have titles, 6 has none, and 0, 17 and -5 are outside the 16 cameras and must not
    // index the array.
    for (int view : {5, 16, 6, 0, 17, -5}) {
      DvrLiveImage image = Picture();
      image.viewValue = view;
      const DvrDisplayRecord d = ShowOne(n, image);
      // Checks all slots, so a title that lands in the wrong one is found too.
      for (int c = 1; c <= DVR_DISPLAY_CAMERAS; ++c) {
        const char* expected = (c == view && c == 5) ? "Five" : (c == view && c == 16) ? "Sixteen" : "";
        EXPECT_EQ(Text(d.cameraTitles[c - 1]), expected) << "type " << type << " view " << view << " camera " << c;
      }
      EXPECT_EQ(Text(d.titleText), "");
    }
  }
}

TEST_F(DisplayRecordTest, ConvertedBufferIsAllocatedOnceAndReplacedOnASizeChange) {
  const int n = StartDevice(7);
  // Pixel format 2 is what makes the library convert pictures; without it they are shown straight
  // from the source buffer.
  Kept(n).pixelFormat = 2;  // as the engine agreed at connection
  engine.ClearCalls();
  for (int i = 0; i < 4; ++i) ShowOne(n, Picture(16, 16));
  std::vector<PictureCall> converts = engine.PictureCalls();
  ASSERT_EQ(converts.size(), 4u);
  void* buffer = converts[0].target;
  for (const PictureCall& call : converts) {
    EXPECT_TRUE(call.convert);
    EXPECT_EQ(call.source, pixels.data());
    EXPECT_EQ(call.target, buffer) << "one buffer while the size stays";
    EXPECT_EQ(call.width, 16);
    EXPECT_EQ(call.height, 16);
  }
  EXPECT_EQ(Record(n).convertedFrame, buffer);

  // A larger picture gets a buffer of its own size: the fake engine fills
  // every byte of width x height x 4, so a kept small buffer would overflow
  // (the sanitizer build reports it).
  engine.ClearCalls();
  // Needs 64 x 48 x 4 = 12288 bytes, where the first buffer needed 16 x 16 x 4 = 1024.
  const DvrDisplayRecord large = ShowOne(n, Picture(64, 48));
  converts = engine.PictureCalls();
  ASSERT_EQ(converts.size(), 1u);
  EXPECT_EQ(large.pixels, converts[0].target);
  EXPECT_EQ(Record(n).convertedFrame, converts[0].target);
  const auto* shown = static_cast<const uint8_t*>(Record(n).convertedFrame);
  EXPECT_EQ(shown[0], FakeEngine::kConvertedByte);
  EXPECT_EQ(shown[64 * 48 * 4 - 1], FakeEngine::kConvertedByte);

  // A conversion that fails drops the picture; the next one tries again.
  engine.SetPictureResult(0);
  DvrLiveImage failing = Picture(64, 48);
  // Marks this picture, so that the image info tells whether it got through.
  failing.pictureByte1 = 99;
  ASSERT_TRUE(Show(n, failing));
  EXPECT_EQ(sink.Count(), 0u);
  EXPECT_NE(Record(n).imageInfo.pictureByte1, 99) << "a dropped picture is not reported";
  engine.SetPictureResult(1);
  ShowOne(n, failing);
  EXPECT_EQ(Record(n).imageInfo.pictureByte1, 99);
}

TEST_F(DisplayRecordTest, PicturesOfOtherFormatsAreShownAsTheyCome) {
  const int n = StartDevice(7);
  engine.ClearCalls();
  EXPECT_EQ(ShowOne(n, Picture()).pixels, pixels.data());
  EXPECT_TRUE(engine.PictureCalls().empty());
  // No buffer is allocated as long as nothing has to be converted.
  EXPECT_EQ(Record(n).convertedFrame, nullptr);
}

TEST_F(DisplayRecordTest, WithoutADisplayCallbackNothingIsComposed) {
  // Type 1 would read this overlay text if there were a display callback, so the missing callback
  // is what leaves titleShow at 0.
  const int n = StartDevice(1, false);
  ASSERT_TRUE(Show(n, WithOverlay("Display:CAMERA;Title:Gate")));
  EXPECT_EQ(Record(n).login.titleShow, 0) << "the overlay text was not read";
  EXPECT_EQ(Record(n).frameWidth, 352) << "but the picture was taken";
}

}  // namespace
}  // namespace onwatch::testing
