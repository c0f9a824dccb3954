// Composing the display record of a picture: overlays, titles and DVR status.
#include "live/src/frames/display_record.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "live/src/datetime/format_date_time.h"
#include "live/src/frames/dvr_status.h"
#include "live/src/frames/overlay_text.h"
#include "live/src/state/device_types.h"
#include "live/src/state/session.h"

namespace onwatch {

namespace {

// Fills a display record from one picture, in an order that matters. The picture's own fields come
// first; a plain camera's overlay text is then stored in the session's login settings, from which
// position and title are read afterwards. A titled DVR with a title block gets its date, time and
// camera titles and is finished. Other devices get the camera title and extra text, and those that
// report DVR status have it tracked last, which yields the returned notices.
constexpr char kLineBreak = '\r';
// The date and time of a titled DVR take at most this many characters.
constexpr size_t kDvrDateTimeChars = 63;

void FillPicture(const DisplayContext& context, DvrDisplayRecord& display) {
  const DvrLiveImage& image = context.image;
  display.fromLive = 1;
  display.name = context.record.name;
  display.pixels = context.pixels;
  display.width = image.width;
  display.height = image.height;
  display.one212 = 1;
  display.one220 = 1;
  display.recordingState = context.recordingState;
  display.pictureByte1 = image.pictureByte1;
  display.pictureByte2 = image.pictureByte2;
  display.pictureByte3 = image.pictureByte3;
  display.viewKind = static_cast<uint8_t>(image.viewKind);
  display.viewValue = static_cast<uint8_t>(image.viewValue);
  display.infoTextPresent = image.infoTextPresent;
  // Without the flag the field stays as the reset in ComposeDisplayRecord left it.
  if (image.infoTextPresent != 0) CopyTextField(display.infoText, FieldText(image.infoText));
}

// An IP camera's overlay text updates the session's title settings.
void ApplyCameraOverlay(const DisplayContext& context) {
  const std::string_view text = FieldText(context.image.overlayText);
  if (context.image.overlayTextPresent == 0 || text.empty()) return;
  DvrLoginParams& login = context.record.login;
  // Seeded with the current settings, so whatever ParseCameraOverlay does not change is written
  // back as it was.
  OverlayItem item;
  item.identifier = context.kept.ownPtzAddress;
  item.titleDisplay = login.titleShow != 0 ? kTitleCamera : kTitleOff;
  item.titlePosition = login.titlePosition;
  CopyTextField(item.title, FieldText(login.cameraTitle));
  ParseCameraOverlay(text, item);
  // Only these two display modes count as shown; any other result of the parse turns the session's
  // title off.
  login.titleShow = (item.titleDisplay == kTitleCamera || item.titleDisplay == kTitleAll) ? 1 : 0;
  login.titlePosition = item.titlePosition;
  CopyTextField(login.cameraTitle, FieldText(item.title));
}

// In the C locale, 5 March 2024 at 14:07:09 reads 2024/Mar/05, Mar/05/2024 or 05/Mar/2024,
// followed by the time. Unknown values get the day-first form.
const char* DvrDateFormat(int32_t dateFormat) {
  switch (dateFormat) {
    case 0: return "%Y/%b/%d %H:%M:%S";
    case 1: return "%b/%d/%Y %H:%M:%S";
    default: return "%d/%b/%Y %H:%M:%S";
  }
}

// Appends text to a NUL-terminated field, cut to fit.
template <size_t N>
void Append(char (&field)[N], std::string_view text) {
  const size_t used = FieldText(field).size();
  // One place is kept for the NUL: a field of 8 holding 5 characters takes 2 more. The field must
  // already be terminated within N, or this unsigned subtraction would wrap.
  const size_t n = std::min(text.size(), N - 1 - used);
  std::memcpy(field + used, text.data(), n);
  field[used + n] = '\0';
}

// DVR types 31, 39 and 40 with their title block: the picture's date and
// time, and the titles of the cameras shown.
void ComposeTitledDvr(const DisplayContext& context, const DvrTitleBlock& titles, DvrDisplayRecord& display) {
  const DvrLiveImage& image = context.image;
  if (image.timeStampValid != 0) {
    DateTimeValue stamp;
    DateTimeFromSystemTime(stamp, image.timeStamp);
    // stamp is valid or invalid by now, never null, so text is always written; an impossible time
    // shows as "Invalid datetime".
    FormatDateTime(stamp, std::span<char>(display.overlayText, kDvrDateTimeChars + 1), DvrDateFormat(titles.dateFormat));
  }
  // Tested after the time stamp, so the date and time appear even when titles are switched off.
  if (titles.titleDisplay == 0) return;

  // Cameras count from 1 and the array from 0, so callers must pass at least 1.
  auto title = [&](int camera) { return FieldText(titles.titles[camera - 1]); };
  const unsigned type = context.record.login.deviceType;
  if (device_types::IsQuadViewDvr(type)) {
    // View 1 lists all four titles, each followed by a line break, the last one included.
    if (titles.view == 1) {
      for (int camera = 1; camera <= 4; ++camera) {
        Append(display.titleText, title(camera));
        Append(display.titleText, std::string_view(&kLineBreak, 1));
      }
    } else if (titles.view >= 2 && titles.view <= 5) {
      // Views 2 to 5 show a single camera, numbered one less: view 3 takes title(2), which is
      // titles[1]. Any other view leaves titleText empty.
      CopyTextField(display.titleText, title(titles.view - 1));
    }
  } else {
    // The title goes into the shown camera's own slot and the other slots stay empty. A view value
    // outside the camera range fills none.
    const int32_t camera = context.record.login.viewValue;
    if (camera >= 1 && camera <= DVR_DISPLAY_CAMERAS) CopyTextField(display.cameraTitles[camera - 1], title(camera));
  }
}

// Other devices: the camera title when it is shown, and the extra text below it.
void ComposeTitleAndExtraText(const DisplayContext& context, DvrDisplayRecord& display) {
  const DvrLoginParams& login = context.record.login;
  if (login.titleShow != 0) CopyTextField(display.overlayText, FieldText(login.cameraTitle));
  if (context.image.extraTextPresent != 0) {
    // The break is added only below an existing title, so extra text on its own starts on the
    // first line.
    if (display.overlayText[0] != '\0') Append(display.overlayText, std::string_view(&kLineBreak, 1));
    Append(display.overlayText, FieldText(context.image.extraText));
  }
}

}  // namespace

FrameNotices ComposeDisplayRecord(const DisplayContext& context, DvrDisplayRecord& display) {
  // Clears what an earlier picture left; Append depends on this, as it adds to whatever text is
  // already in the field.
  display = DvrDisplayRecord{};
  FillPicture(context, display);
  const unsigned type = context.record.login.deviceType;
  // Must precede the reads of titlePosition and cameraTitle below, or this picture would be shown
  // with the previous settings.
  if (device_types::IsPlainCamera(type)) ApplyCameraOverlay(context);
  display.titlePosition = context.record.login.titlePosition;

  // A titled DVR whose title block is absent falls through and is treated like the other devices.
  if (device_types::IsTitledDvr(type) && context.titles != nullptr) {
    ComposeTitledDvr(context, *context.titles, display);
    return {};
  }
  ComposeTitleAndExtraText(context, display);
  if (!device_types::ReportsDvrStatus(type)) return {};
  return TrackDvrStatus(context.image.dvrStatus, context.record, context.kept, display);
}

}  // namespace onwatch
