// Keys of the general, account, notification, video, audio, firmware
// properties and daylight-saving records.
#include <cstddef>
#include <cstring>

#include "common/text_scan.h"
#include "dvr/onwatch.h"
#include "live/src/config/config_keys.h"
#include "live/src/state/session.h"

namespace onwatch::config_keys {

using dvr::TextAfter;
using dvr::TextScanner;

namespace {

// The key tables hold a member's byte offset in its record, not a pointer, so one table serves
// whichever record the parse is given. The member may be a nested path such as
// jpegResolution.code, which offsetof accepts. TEXT_KEY also takes the member's size from the
// record's declaration, so a resized text field needs no change here.
#define INT_KEY(key, part, Type, member) IntKey(key, part, offsetof(Type, member))
#define TEXT_KEY(key, part, Type, member) TextKey(key, part, offsetof(Type, member), sizeof(Type::member))
#define NAMED_KEY(key, part, Type, member, names) NamedKey(key, part, offsetof(Type, member), names)

const NamedValue kTriggers[] = {{"enable", 1}, {"disable", 0}};
// MAIL and EMAIL are two spellings of the same number, 1. Neither begins with the other, so both
// need an entry.
const NamedValue kMethods[] = {{"FTP", 0}, {"MAIL", 1}, {"EMAIL", 1}, {"BOTH", 2}, {"NONE", 3}};
const NamedValue kMediaTypes[] = {{"MPEG4", 0}, {"JPEG", 1}, {"H264", 2}};
const NamedValue kStreamFormats[] = {{"MPEG4", 0}, {"MJPG", 1}};
// The same pairs as kStreamResolutions in another order. No name here begins with another, so the
// order does not change a match from the front.
const NamedValue kJpegResolutions[] = {{"4CIF", 3}, {"CIF", 2}, {"QVGA", 0}, {"VGA", 1}};
const NamedValue kStreamResolutions[] = {{"4CIF", 3}, {"CIF", 2}, {"VGA", 1}, {"QVGA", 0}};

// "Account.User<n>.<field>=": user n (1..30) is entry n-1.
void AccountUser(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* account = targets.Get<DvrAccountConfig>(Part::kAccount);
  // The whole line is scanned, not the value after the key, because the user number stands between
  // "Account.User" and the field name.
  TextScanner scanner(line);
  int32_t n = 0;
  if (account == nullptr || !scanner.Literal("Account.User") || !scanner.Int(n)) return;
  // Checked before n - 1 becomes an index: user 0 would give entry -1, and user 31 the entry after
  // the last of 30.
  if (n < 1 || n > DVR_ACCOUNT_USERS) return;
  DvrAccountUser& user = account->users[n - 1];
  std::string_view value;
  // This chain counts on a failed TextAfter leaving the scanner just after the user number, so
  // that the next field name is tried from the same place.
  if (TextAfter(scanner, ".Username=", value)) {
    CopyTextField(user.userName, value);
    // The count grows only inside its table: a device that names users more
    // than once, or a host record holding another count, never takes it past
    // the entries there are (or past the largest integer).
    if (account->userCount >= 0 && account->userCount < DVR_ACCOUNT_USERS) ++account->userCount;
  } else if (TextAfter(scanner, ".Password=", value)) {
    // Password, level and lifetime lines fill their entry without touching userCount; a user is
    // counted by its name line.
    CopyTextField(user.password, value);
  } else if (TextAfter(scanner, ".Level=", value)) {
    // A level that is not in the table leaves the stored one as it was, and the same holds for the
    // lifetime below.
    if (auto level = MatchName(value, kUserLevels)) user.level = *level;
  } else if (TextAfter(scanner, ".Lifetime=", value)) {
    if (auto lifetime = MatchName(value, kUserLifetimes)) user.lifetime = *lifetime;
  }
}

// The framerate read is also the framerate a later write sends, so that a
// record read and written back keeps the device's framerate.
void VideoFramerate(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* video = targets.Get<DvrVideoConfig>(Part::kVideo);
  int32_t v = 0;
  TextScanner scanner(value);
  // A value with no number leaves both framerate fields unchanged, so the two stay in step.
  if (video == nullptr || !scanner.Int(v)) return;
  video->framerate = v;
  video->framerateToWrite = v;
}

}  // namespace

std::vector<KeyEntry> General() {
  constexpr Part p = Part::kGeneral;
  return {
      INT_KEY("General.TurboStep=", p, DvrGeneralConfig, turboStep),
      TEXT_KEY("General.Language=", p, DvrGeneralConfig, language),
      INT_KEY("General.Maxlog=", p, DvrGeneralConfig, maxLog),
      TEXT_KEY("General.DefaultLanguage=", p, DvrGeneralConfig, defaultLanguage),
      TEXT_KEY("General.DeviceTitle=", p, DvrGeneralConfig, deviceTitle),
  };
}

// The last key has no "=" because a number and a field name follow it; AccountUser takes those
// apart from the full line. The other two keys end in "=" and map straight to one member.
std::vector<KeyEntry> Account() {
  constexpr Part p = Part::kAccount;
  return {
      INT_KEY("Account.Maxuser=", p, DvrAccountConfig, maxUsers),
      NAMED_KEY("Account.AnonymousLogin=", p, DvrAccountConfig, anonymousLogin, kEnableDisable),
      CustomKey("Account.User", &AccountUser, p),
  };
}

// The trigger, method and media type names become numbers through the tables above, so "BOTH" is
// held as 2. Duration and record time are stored as the numbers received, with no change of unit.
std::vector<KeyEntry> Notification() {
  constexpr Part p = Part::kNotification;
  using T = DvrNotificationConfig;
  return {
      NAMED_KEY("Notification.Trigger.Alarm=", p, T, triggerAlarm, kTriggers),
      NAMED_KEY("Notification.Trigger.Motion=", p, T, triggerMotion, kTriggers),
      INT_KEY("Notification.Trigger.Duration=", p, T, triggerDuration),
      NAMED_KEY("Notification.Method=", p, T, method, kMethods),
      NAMED_KEY("Notification.MediaType=", p, T, mediaType, kMediaTypes),
      INT_KEY("Notification.RecordTime=", p, T, recordTime),
  };
}

// The framerate needs a custom handler because one received value fills two members. MPEG4 and
// H264 share one resolution table, and the three qualities share kQualities, so a change to either
// table reaches several members.
std::vector<KeyEntry> Video() {
  constexpr Part p = Part::kVideo;
  using T = DvrVideoConfig;
  return {
      INT_KEY("Video.Number=", p, T, number),
      INT_KEY("Video.I0.Brightness=", p, T, brightness),
      INT_KEY("Video.I0.Contrast=", p, T, contrast),
      INT_KEY("Video.I0.Hue=", p, T, hue),
      INT_KEY("Video.I0.Saturation=", p, T, saturation),
      CustomKey("Video.I0.Framerate=", &VideoFramerate, p),
      INT_KEY("Video.I0.AdslSpeed=", p, T, adslSpeed),
      NAMED_KEY("Video.I0.StreamFormat=", p, T, streamFormat, kStreamFormats),
      NAMED_KEY("Video.I0.System=", p, T, system, kVideoSystems),
      NAMED_KEY("Video.I0.Jpeg.Resolution=", p, T, jpegResolution.code, kJpegResolutions),
      NAMED_KEY("Video.I0.Mpeg4.Resolution=", p, T, mpeg4Resolution.code, kStreamResolutions),
      NAMED_KEY("Video.I0.H264.Resolution=", p, T, h264Resolution.code, kStreamResolutions),
      NAMED_KEY("Video.I0.Jpeg.Quality=", p, T, jpegQuality.code, kQualities),
      NAMED_KEY("Video.I0.Mpeg4.Quality=", p, T, mpeg4Quality.code, kQualities),
      NAMED_KEY("Video.I0.H264.Quality=", p, T, h264Quality.code, kQualities),
      // Recognised, so that no later key claims these lines, and kept nowhere.
      IgnoredKey("Video.I0.Mpeg4.RateCtrlMode="),
      IgnoredKey("Video.I0.Mpeg4.MaxBitrate="),
  };
}

std::vector<KeyEntry> Audio() {
  return {INT_KEY("Audio.ActiveChannel=", Part::kAudio, DvrAudioConfig, activeChannel)};
}

// The versions are kept as text, never parsed as numbers. The record's firmwareVersion member is
// not filled from these keys; answers::Firmware sets it from its own answer.
std::vector<KeyEntry> Properties() {
  constexpr Part p = Part::kProperties;
  using T = DvrPropertiesConfig;
  return {
      TEXT_KEY("Properties.Firmware.Version.SBoot=", p, T, sbootVersion),
      TEXT_KEY("Properties.Firmware.Version.Kernel=", p, T, kernelVersion),
      TEXT_KEY("Properties.Firmware.Version.Application=", p, T, applicationVersion),
      TEXT_KEY("Properties.Firmware.Version.Xml=", p, T, xmlVersion),
      TEXT_KEY("Properties.Firmware.Version.MCU=", p, T, mcuVersion),
  };
}

// Keep the ignored key first. A line such as "DVR.Misc.DaylightSaving.Enable=ON" also contains
// "Misc.DaylightSaving.Enable=", so an entry placed ahead of it could claim the line and overwrite
// the record. Start, end and adjustment stay as the device's text; just the switch becomes a
// number.
std::vector<KeyEntry> Daylight() {
  constexpr Part p = Part::kDaylight;
  using T = DvrDaylightSavingConfig;
  return {
      // The DVR's own daylight saving lines hold these keys too; they are not ours.
      IgnoredKey("DVR.Misc.DaylightSaving"),
      NAMED_KEY("Misc.DaylightSaving.Enable=", p, T, enable, kOnOff),
      TEXT_KEY("Misc.DaylightSaving.DaylightStart=", p, T, daylightStart),
      TEXT_KEY("Misc.DaylightSaving.DaylightEnd=", p, T, daylightEnd),
      TEXT_KEY("Misc.DaylightSaving.AdjustTime=", p, T, adjustTime),
  };
}

}  // namespace onwatch::config_keys
