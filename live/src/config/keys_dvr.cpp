// Keys of the DVR record: timers, system settings, channels, attached PTZ
// devices, motion detection, recording and display.
#include <cstddef>

#include "common/ascii.h"
#include "common/text_scan.h"
#include "dvr/onwatch.h"
#include "live/src/config/config_keys.h"
#include "live/src/state/session.h"

namespace onwatch::config_keys {

using dvr::IntAfter;
using dvr::ReadHexBytes;
using dvr::ReadHexList;
using dvr::TextAfter;
using dvr::TextScanner;

namespace {

// Builds the key entries of the DVR records and holds the actions for keys that carry a number or
// a family of suffixes. Such a key ends before the number or suffix; its action scans the line
// again from the key, checks the number, picks the array element and tests the suffixes in turn.
// Named values are stored as codes, and an unknown name leaves the field unchanged, except for a
// device type. Recording keys are the ones bound to the start of the line. An action does nothing
// when its record is absent from the targets.
#define MISC_INT(key, member) IntKey(key, Part::kDvrMisc, offsetof(DvrMiscConfig, member))
#define MISC_TEXT(key, member) \
  TextKey(key, Part::kDvrMisc, offsetof(DvrMiscConfig, member), sizeof(DvrMiscConfig::member))
#define MISC_ONOFF(key, member) NamedKey(key, Part::kDvrMisc, offsetof(DvrMiscConfig, member), kOnOff)
// Unlike the MISC macros, these mark the entry so that it counts only when the line begins with
// the key.
#define DVR_INT(key, member) AtLineStart(IntKey(key, Part::kDvr, offsetof(DvrDvrConfig, member)))
#define DVR_NAMED(key, member, names) AtLineStart(NamedKey(key, Part::kDvr, offsetof(DvrDvrConfig, member), names))

const NamedValue kDeviceTypes[] = {{"CAMERA", 0}, {"PTZ", 1}};
const NamedValue kProtocols[] = {{"P-D", 0}, {"NORMAL", 1}, {"ZRP450", 2}};
// The codes are positions in this list, not rates: 9600 is stored as 1 and 115200 as 5.
const NamedValue kRates[] = {{"2400", 0}, {"9600", 1}, {"19200", 2}, {"38400", 3}, {"57600", 4}, {"115200", 5}};
const NamedValue kAlarms[] = {{"N.C.", 0}, {"N.O.", 1}, {"OFF", 2}};
const NamedValue kImageSizes[] = {{"CIF", 0}, {"FRAME", 1}, {"FIELD", 2}};

// Text that matches no name keeps the earlier value, so callers need no fallback of their own.
void StoreIfNamed(int32_t& field, std::string_view value, NameList names) {
  if (auto code = MatchName(value, names)) field = *code;
}

// "DVR.Timer.<Motion|Record>.Enable=" or ".L<n>.Time=" with six hexadecimal
// bytes for timer line n (1..7).
void Timer(std::string_view prefix, int32_t& enable, DvrTimerLine (&lines)[7], std::string_view line) {
  // The prefix is matched again here because the line still begins with the key; the scanner then
  // stands on .Enable or .L.
  TextScanner scanner(line);
  if (!scanner.Literal(prefix)) return;
  std::string_view value;
  if (TextAfter(scanner, ".Enable=", value)) {
    StoreIfNamed(enable, value, kOnOff);
    return;
  }
  int32_t n = 0;
  // The number is checked against the seven elements of lines before it is used as n - 1.
  // DVR.Timer.Motion.L3.Time= writes the schedule of lines[2].
  if (!scanner.Literal(".L") || !scanner.Int(n) || n < 1 || n > 7) return;
  if (TextAfter(scanner, ".Time=", value)) ReadHexBytes(value, lines[n - 1].schedule);
}

// The prefix must agree with the key text of the DvrTimers entry, or Timer returns without
// storing.
void MotionTimer(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  if (auto* dvr = targets.Get<DvrDvrConfig>(Part::kDvr)) {
    Timer("DVR.Timer.Motion", dvr->motionTimerEnable, dvr->motionTimerLines, line);
  }
}

void RecordTimer(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  if (auto* dvr = targets.Get<DvrDvrConfig>(Part::kDvr)) {
    Timer("DVR.Timer.Record", dvr->recordTimerEnable, dvr->recordTimerLines, line);
  }
}

void MiscInterface(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* misc = targets.Get<DvrMiscConfig>(Part::kDvrMisc);
  TextScanner scanner(line);
  if (misc == nullptr || !scanner.Literal("DVR.Misc.Interface")) return;
  std::string_view value;
  // A suffix outside this chain changes nothing, though the line still counts as handled by this
  // entry.
  if (TextAfter(scanner, ".SerialType=", value)) {
    CopyTextField(misc->serialType, value);
  } else if (TextAfter(scanner, ".BaudRate=", value)) {
    CopyTextField(misc->baudRate, value);
  } else if (TextAfter(scanner, ".HostID=", value)) {
    CopyTextField(misc->hostId, value);
  } else if (TextAfter(scanner, ".ExternalIO=", value)) {
    StoreIfNamed(misc->externalIo, value, kOnOff);
  }
}

// Reads "<prefix><n>" and returns the scanner after it; n must be 1..16.
bool ChannelNumber(TextScanner& scanner, std::string_view prefix, int32_t& n) {
  // The order matters: n is read only after the prefix has matched and compared only after it has
  // been read. On false, n may hold a number out of range, so callers return at once.
  return scanner.Literal(prefix) && scanner.Int(n) && n >= 1 && n <= DVR_CHANNELS;
}

// A one-channel answer fills its single record whatever the channel number;
// the whole DVR answer fills the channel's entry.
void Channel(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* channels = targets.Get<DvrChannelConfig>(Part::kDvrChannels);
  TextScanner scanner(line);
  int32_t n = 0;
  if (channels == nullptr || !scanner.Literal("DVR.Camera.CH") || !scanner.Int(n)) return;
  // The range matters only when n is used as an index. CH9 fills channels[8] in a whole DVR answer
  // but channels[0] in a one-channel answer, where CH17 would be accepted too.
  if (!targets.singleChannel && (n < 1 || n > DVR_CHANNELS)) return;
  DvrChannelConfig& channel = targets.singleChannel ? channels[0] : channels[n - 1];
  std::string_view value;
  // The number tests store into the channel as they match, so their branch has no body. The chain
  // needs a failed test to leave the scanner at the suffix.
  if (TextAfter(scanner, ".Title=", value)) {
    CopyTextField(channel.title, value);
  } else if (IntAfter(scanner, ".Brightness=", channel.brightness) || IntAfter(scanner, ".Contrast=", channel.contrast) ||
             IntAfter(scanner, ".Sue=", channel.sue) || IntAfter(scanner, ".Hue=", channel.hue)) {
  } else if (TextAfter(scanner, ".Cov=", value)) {
    StoreIfNamed(channel.cov, value, kYesNo);
  } else if (TextAfter(scanner, ".Record=", value)) {
    StoreIfNamed(channel.record, value, kYesNo);
  }
}

void Device(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* dvr = targets.Get<DvrDvrConfig>(Part::kDvr);
  TextScanner scanner(line);
  int32_t n = 0;
  if (dvr == nullptr || !ChannelNumber(scanner, "DVR.Device.CH", n)) return;
  DvrAttachedDevice& device = dvr->devices[n - 1];
  std::string_view value;
  if (TextAfter(scanner, ".DeviceType=", value)) {
    if (auto type = MatchName(value, kDeviceTypes)) {
      device.deviceType = *type;
    } else {
      // 255 marks a type outside kDeviceTypes, and the text is kept beside it. A known type leaves
      // deviceTypeText as it was, so that field describes the device only when the code is 255.
      device.deviceType = 255;
      CopyTextField(device.deviceTypeText, value);
    }
  } else if (IntAfter(scanner, ".ID=", device.id)) {
  } else if (TextAfter(scanner, ".Protocol=", value)) {
    StoreIfNamed(device.protocol, value, kProtocols);
  } else if (TextAfter(scanner, ".Rate=", value)) {
    StoreIfNamed(device.rate, value, kRates);
  }
}

void Detection(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* dvr = targets.Get<DvrDvrConfig>(Part::kDvr);
  TextScanner scanner(line);
  int32_t n = 0;
  if (dvr == nullptr || !ChannelNumber(scanner, "DVR.Detection.CH", n)) return;
  DvrMotionDetection& detection = dvr->detection[n - 1];
  std::string_view value;
  // .TS= and .Threshold= both store into ts, so when an answer holds both, the later line stays.
  if (TextAfter(scanner, ".Detect=", value)) {
    StoreIfNamed(detection.detect, value, kOnOff);
  } else if (IntAfter(scanner, ".LS=", detection.ls) || IntAfter(scanner, ".SS=", detection.ss) ||
             IntAfter(scanner, ".TS=", detection.ts) || IntAfter(scanner, ".RE=", detection.re) ||
             IntAfter(scanner, ".Threshold=", detection.ts)) {
  } else if (TextAfter(scanner, ".Alarm=", value)) {
    StoreIfNamed(detection.alarm, value, kAlarms);
  } else if (TextAfter(scanner, ".MaskArea=", value)) {
    ReadHexList(value, detection.maskArea);
  }
}

// FIX and GROUP read as the values that write them back: nonzero is FIX.
void GroupFix(const KeyEntry&, std::string_view value, std::string_view, ParseTargets& targets) {
  auto* dvr = targets.Get<DvrDvrConfig>(Part::kDvr);
  if (dvr == nullptr) return;
  // Compares only the beginning, so text after the word does not matter; a value with neither
  // start leaves groupFix alone.
  if (dvr::StartsWithIgnoringCase(value, "FIX")) {
    dvr->groupFix = 1;
  } else if (dvr::StartsWithIgnoringCase(value, "GROUP")) {
    dvr->groupFix = 0;
  }
}

void Display(const KeyEntry&, std::string_view, std::string_view line, ParseTargets& targets) {
  auto* display = targets.Get<DvrDisplayConfig>(Part::kDvrDisplay);
  TextScanner scanner(line);
  if (display == nullptr || !scanner.Literal("DVR.Display")) return;
  std::string_view value;
  if (IntAfter(scanner, ".FullScrSeqDuration=", display->fullScreenSeqDuration) ||
      IntAfter(scanner, ".QuadSeqDuration=", display->quadSeqDuration)) {
  } else if (TextAfter(scanner, ".Title=", value)) {
    StoreIfNamed(display->title, value, kOnOff);
  } else if (TextAfter(scanner, ".Event=", value)) {
    StoreIfNamed(display->event, value, kOnOff);
  } else if (TextAfter(scanner, ".QuickStatus=", value)) {
    StoreIfNamed(display->quickStatus, value, kOnOff);
  } else {
    IntAfter(scanner, ".CallMonitorDuration=", display->callMonitorDuration);
  }
}

}  // namespace

// Both keys stop before the suffix, so one entry serves the enable line and the seven schedule
// lines of its timer.
std::vector<KeyEntry> DvrTimers() {
  return {CustomKey("DVR.Timer.Motion", &MotionTimer, Part::kDvr), CustomKey("DVR.Timer.Record", &RecordTimer, Part::kDvr)};
}

// The first entry hands a family of suffixes to its action; the others write one field. A key
// spelling such as MenuOpration is part of the match, so changing it would change which lines are
// found.
std::vector<KeyEntry> DvrMisc() {
  return {
      CustomKey("DVR.Misc.Interface", &MiscInterface, Part::kDvrMisc),
      MISC_ONOFF("DVR.Misc.Buzzer.Enable=", buzzerEnable),
      MISC_ONOFF("DVR.Misc.Buzzer.Motion.Enable=", buzzerMotion),
      MISC_ONOFF("DVR.Misc.Buzzer.Alarm.Enable=", buzzerAlarm),
      MISC_ONOFF("DVR.Misc.Buzzer.HddNearFull.Enable=", buzzerHddNearFull),
      MISC_ONOFF("DVR.Misc.Buzzer.VideoLoss.Enable=", buzzerVideoLoss),
      MISC_ONOFF("DVR.Misc.Buzzer.KeyInput.Enable=", buzzerKeyInput),
      MISC_INT("DVR.Misc.Buzzer.Duration=", buzzerDuration),
      NamedKey("DVR.Misc.VideoSystem=", Part::kDvrMisc, offsetof(DvrMiscConfig, videoSystem), kVideoSystems),
      MISC_INT("DVR.Misc.CurrentHddNum=", currentHddNum),
      MISC_ONOFF("DVR.Misc.DaylightSaving.Enable=", daylightSavingEnable),
      MISC_TEXT("DVR.Misc.DaylightSaving.DaylightStart=", daylightStart),
      MISC_TEXT("DVR.Misc.DaylightSaving.DaylightEnd=", daylightEnd),
      MISC_TEXT("DVR.Misc.DaylightSaving.AdjustTime=", adjustTime),
      MISC_INT("DVR.Misc.MenuOpration.Timeout=", menuTimeout),
      MISC_INT("DVR.Misc.MenuOpration.AutoKeyLock=", menuAutoKeyLock),
      MISC_ONOFF("DVR.Misc.DeInterlace=", deInterlace),
      MISC_INT("DVR.Misc.DateFormat=", dateFormat),
      MISC_INT("DVR.Misc.MotionDuration=", motionDuration),
      MISC_INT("DVR.Misc.EventDuration=", eventDuration),
  };
}

// The key stops at CH, so one entry covers the sixteen channels and the action reads the number.
// The target is kDvrChannels, which can point to one record or to sixteen.
std::vector<KeyEntry> DvrChannels() { return {CustomKey("DVR.Camera.CH", &Channel, Part::kDvrChannels)}; }
// Devices and detection are arrays inside the kDvr record, so they need that part set, whatever
// kDvrChannels holds.
std::vector<KeyEntry> DvrDevices() { return {CustomKey("DVR.Device.CH", &Device, Part::kDvr)}; }
std::vector<KeyEntry> DvrDetection() { return {CustomKey("DVR.Detection.CH", &Detection, Part::kDvr)}; }

// These are read from the start of the line only.
std::vector<KeyEntry> DvrRecording() {
  // The closing = keeps DVR.Record.ManualRecord= from matching a ManualRecordIPS line; without it
  // the shorter key would also fit the longer name.
  return {
      DVR_INT("DVR.Search.MaxList=", searchMaxList),
      DVR_NAMED("DVR.Record.ImageSize=", recordImageSize, kImageSizes),
      DVR_INT("DVR.Record.ManualRecordIPS=", manualRecordIps),
      DVR_INT("DVR.Record.EventRecordIPS=", eventRecordIps),
      DVR_INT("DVR.Record.TimerRecordIPS=", timerRecordIps),
      DVR_NAMED("DVR.Record.Quality=", recordQuality, kQualities),
      DVR_NAMED("DVR.Record.ManualRecord=", manualRecord, kOnOff),
      DVR_NAMED("DVR.Record.EventRecord=", eventRecord, kOnOff),
      DVR_NAMED("DVR.Record.TimerRecord=", timerRecord, kOnOff),
      AtLineStart(CustomKey("DVR.Record.GroupFix=", &GroupFix, Part::kDvr)),
      DVR_NAMED("DVR.Record.Overwrite=", overwrite, kYesNo),
      DVR_NAMED("DVR.Record.PreAlarmRecord=", preAlarmRecord, kOnOff),
  };
}

// A suffix added to the Display action needs no change here, as the key ends before it.
std::vector<KeyEntry> DvrDisplay() { return {CustomKey("DVR.Display", &Display, Part::kDvrDisplay)}; }

}  // namespace onwatch::config_keys
