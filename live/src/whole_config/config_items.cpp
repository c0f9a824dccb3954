// The items of the whole-configuration write and their request texts.
#include "live/src/whole_config/config_items.h"

#include <utility>

namespace onwatch::config_items {

namespace {

// The parameters are not constant expressions here, so without the casts the braces would be a
// narrowing from size_t. As the function is constexpr, the item tables below can be built at
// compile time.
constexpr Field MakeField(size_t offset, size_t size) {
  return Field{static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
}
// The member may be a nested path such as video.jpegResolution.text, as offsetof accepts one. The
// declval stands inside sizeof, which does not evaluate it, so no record is created. The size is
// that of the declared type: a char array gives its whole length, the limit AddItem checks a text
// against, and a number gives the width by which NumberAt chooses how to read it.
#define FIELD(member) \
  MakeField(offsetof(DvrConfigAllRecord, member), sizeof(std::declval<DvrConfigAllRecord&>().member))
// Offsets made here count from the start of one DvrChannelConfig, so they fit just the items that
// are read with a channel entry as base. Used in another table, such an offset would point into
// the wrong part of the whole record.
#define CHANNEL_FIELD(member) \
  MakeField(offsetof(DvrChannelConfig, member), sizeof(std::declval<DvrChannelConfig&>().member))

// The forms left out become nullptr and the mark keeps its default, kNone.
constexpr Item Number(uint32_t bit, const char* form, Field field) { return {bit, Kind::kNumber, field, {form}}; }
// The field has to be a char array with room for a terminator, because AddItem rejects a text that
// fills all of its field.
constexpr Item Text(uint32_t bit, const char* form, Field field, Mark mark = Mark::kNone) {
  return {bit, Kind::kText, field, {form}, mark};
}
// The form for a nonzero field comes first, so a call reads ON before OFF. Swapping the two
// strings would still compile and would send the opposite setting.
constexpr Item TwoWay(uint32_t bit, const char* nonzero, const char* zero, Field field, Mark mark = Mark::kNone) {
  return {bit, Kind::kTwoWay, field, {nonzero, zero}, mark};
}
// The position of a form is the field value that sends it, so inserting or reordering forms
// changes what existing records mean. A list shorter than four leaves nullptr at the end, and
// AddItem sends nothing for those values.
constexpr Item Listed(uint32_t bit, Field field, std::array<const char*, 4> forms, Mark mark = Mark::kNone) {
  return {bit, Kind::kListed, field, forms, mark};
}
// With bit 0 the section's word cannot switch the item off; which lines go out depends on the
// selection field alone. A selection of 0 sends no line.
constexpr Item TimerLines(const char* form, Field selection) { return {0, Kind::kTimerLines, selection, {form}}; }

// The notification and the alarm sections both use this list with the same field, so their meaning
// cannot drift apart: 0 sends FTP, 1 MAIL, 2 BOTH and 3 NONE. When both sections select it, the
// request carries the same item twice.
constexpr std::array<const char*, 4> kNotificationMethods = {
    "&Notification.Method=FTP", "&Notification.Method=MAIL", "&Notification.Method=BOTH", "&Notification.Method=NONE"};

// clang-format off
constexpr Item kGeneral[] = {
    Text(0x1, "&General.DeviceTitle=%s", FIELD(general.deviceTitle), Mark::kDeviceTitle),
};

// The media type has three forms for four places. A mediaType of 1 sends JPEG, while 3 finds
// nullptr and adds nothing, and the items after it are still sent.
constexpr Item kNotification[] = {
    TwoWay(0x1, "&Notification.Trigger.Alarm=ENABLE", "&Notification.Trigger.Alarm=DISABLE", FIELD(notification.triggerAlarm)),
    TwoWay(0x2, "&Notification.Trigger.Motion=ENABLE", "&Notification.Trigger.Motion=DISABLE", FIELD(notification.triggerMotion)),
    Number(0x4, "&Notification.Trigger.Duration=%d", FIELD(notification.triggerDuration)),
    Listed(0x8, FIELD(notification.method), kNotificationMethods),
    Listed(0x10, FIELD(notification.mediaType),
           {"&Notification.MediaType=MPEG4", "&Notification.MediaType=JPEG", "&Notification.MediaType=H264"}),
    Number(0x20, "&Notification.RecordTime=%d", FIELD(notification.recordTime)),
};

// A bootProto of 0 sends STATIC, 1 PPPOE and 2 DHCP. The address texts go by their own bits and
// not by bootProto, so a caller who wants a static address sent with its mode must set those bits
// as well: word 0xF covers the mode, address, router and mask.
constexpr Item kNetwork[] = {
    Listed(0x1, FIELD(network.bootProto),
           {"&Network.BootProto=STATIC", "&Network.BootProto=PPPOE", "&Network.BootProto=DHCP"}),
    Text(0x2, "&Network.IPAddress=%s", FIELD(network.ipAddress)),
    Text(0x4, "&Network.DefaultRouter=%s", FIELD(network.defaultRouter)),
    Text(0x8, "&Network.SubnetMask=%s", FIELD(network.subnetMask)),
    Number(0x10, "&Network.WebPort=%d", FIELD(network.webPort)),
    Text(0x20, "&Network.PPPOE.Username=%s", FIELD(network.pppoeUsername)),
    Text(0x40, "&Network.PPPOE.Password=%s", FIELD(network.pppoePassword)),
};

// These fields lie in the network part of the record but have a section bit and an item word of
// their own. The password and domain bits are named constants because the DDNS registration tests
// the same bits, and their kDdns mark lets the query builder drop both after a failed
// registration. The password sent is the new one, dnsUpdatePasswordToWrite; dnsUpdatePassword is
// what the registration logs in with.
constexpr Item kDns[] = {
    Text(0x1, "&Network.DNSServer1=%s", FIELD(network.dnsServer1)),
    Text(0x2, "&Network.DNSServer2=%s", FIELD(network.dnsServer2)),
    TwoWay(0x4, "&Network.DNSUpdate.Enabled=YES", "&Network.DNSUpdate.Enabled=NO", FIELD(network.dnsUpdateEnabled)),
    Text(0x8, "&Network.DNSUpdate.Username=%s", FIELD(network.dnsUpdateUsername)),
    Text(kDnsPasswordBit, "&Network.DNSUpdate.Password=%s", FIELD(network.dnsUpdatePasswordToWrite), Mark::kDdns),
    Text(kDnsDomainBit, "&Network.DNSUpdate.Domain=%s", FIELD(network.dnsUpdateDomain), Mark::kDdns),
    Listed(0x40, FIELD(network.dnsName),
           {"&Network.DNSUpdate.DNSName=custom", "&Network.DNSUpdate.DNSName=dyndns",
            "&Network.DNSUpdate.DNSName=statdns", "&Network.DNSUpdate.DNSName=default"}),
};

// The authentication switch and its two login texts are selected separately: word 0x18 sends the
// user name and password and leaves the switch out of the request.
constexpr Item kMail[] = {
    Text(0x1, "&Network.SMTP.MailServer=%s", FIELD(network.smtpMailServer)),
    Text(0x2, "&Network.SMTP.Sender=%s", FIELD(network.smtpSender)),
    TwoWay(0x4, "&Network.SMTP.Authentication.Enabled=YES", "&Network.SMTP.Authentication.Enabled=NO",
           FIELD(network.smtpAuthEnabled)),
    Text(0x8, "&Network.SMTP.Authentication.Username=%s", FIELD(network.smtpAuthUsername)),
    Text(0x10, "&Network.SMTP.Authentication.Password=%s", FIELD(network.smtpAuthPassword)),
    Text(0x20, "&Network.SMTP.Receivers=%s", FIELD(network.smtpReceivers)),
};

// A selected text that is empty is still sent, as a name with nothing after the equals sign: word
// 0x10 with an empty ftpDirectory adds "&Network.FTP.Directory=".
constexpr Item kFtp[] = {
    Text(0x1, "&Network.FTP.Username=%s", FIELD(network.ftpUsername)),
    Text(0x2, "&Network.FTP.Password=%s", FIELD(network.ftpPassword)),
    Number(0x4, "&Network.FTP.Port=%d", FIELD(network.ftpPort)),
    Text(0x8, "&Network.FTP.Server=%s", FIELD(network.ftpServer)),
    Text(0x10, "&Network.FTP.Directory=%s", FIELD(network.ftpDirectory)),
};

// The section bit for this table is 0x10000, yet its items are sent right after the FTP items,
// because the place in kSections decides the order.
constexpr Item kUpnp[] = {
    TwoWay(0x1, "&Network.UPNP.Enabled=YES", "&Network.UPNP.Enabled=NO", FIELD(network.upnpEnabled)),
    Text(0x2, "&Network.UPNP.FriendlyName=%s", FIELD(network.upnpFriendlyName)),
};

// Table order is send order and need not follow the bits. Word 0x210 sends H264.Resolution (0x200)
// first and Framerate (0x10) after it. The exposure limit is selected here although its field
// belongs to the camera part of the record.
constexpr Item kVideo[] = {
    Text(0x1, "&Video.I0.Jpeg.Resolution=%s", FIELD(video.jpegResolution.text)),
    Text(0x2, "&Video.I0.Jpeg.Quality=%s", FIELD(video.jpegQuality.text)),
    Text(0x4, "&Video.I0.Mpeg4.Resolution=%s", FIELD(video.mpeg4Resolution.text)),
    Text(0x8, "&Video.I0.Mpeg4.Quality=%s", FIELD(video.mpeg4Quality.text)),
    Text(0x200, "&Video.I0.H264.Resolution=%s", FIELD(video.h264Resolution.text)),
    Text(0x400, "&Video.I0.H264.Quality=%s", FIELD(video.h264Quality.text)),
    Number(0x10, "&Video.I0.Framerate=%d", FIELD(video.framerateToWrite)),
    TwoWay(0x20, "&Video.I0.StreamFormat=MJPG", "&Video.I0.StreamFormat=MPEG4", FIELD(video.streamFormat)),
    Number(0x40, "&Camera.System.ExposureLimits=%d", FIELD(camera.system.exposureLimits)),
    TwoWay(0x80, "&Video.I0.System=PAL", "&Video.I0.System=NTSC", FIELD(video.system)),
    Number(0x100, "&Video.I0.AdslSpeed=%d", FIELD(video.adslSpeed)),
};

// For the video system a zero field means NTSC and a nonzero one PAL, the same sense as in the
// video section, though each section reads its own field.
constexpr Item kDvrSystem[] = {
    Text(0x1, "&DVR.Misc.Interface.HostID=%s", FIELD(dvr.misc.hostId)),
    TwoWay(0x2, "&DVR.Misc.VideoSystem=PAL", "&DVR.Misc.VideoSystem=NTSC", FIELD(dvr.misc.videoSystem)),
    TwoWay(0x4, "&DVR.Misc.DeInterlace=ON", "&DVR.Misc.DeInterlace=OFF", FIELD(dvr.misc.deInterlace)),
    TwoWay(0x8, "&DVR.Misc.DaylightSaving.Enable=ON", "&DVR.Misc.DaylightSaving.Enable=OFF",
           FIELD(dvr.misc.daylightSavingEnable)),
    Text(0x10, "&DVR.Misc.DaylightSaving.AdjustTime=%s", FIELD(dvr.misc.adjustTime)),
    Text(0x20, "&DVR.Misc.DaylightSaving.DaylightStart=%s", FIELD(dvr.misc.daylightStart)),
    Text(0x40, "&DVR.Misc.DaylightSaving.DaylightEnd=%s", FIELD(dvr.misc.daylightEnd)),
    Number(0x80, "&DVR.Misc.MenuOpration.AutoKeyLock=%d", FIELD(dvr.misc.menuAutoKeyLock)),
    Text(0x100, "&DVR.Misc.Interface.SerialType=%s", FIELD(dvr.misc.serialType)),
    Text(0x200, "&DVR.Misc.Interface.BaudRate=%s", FIELD(dvr.misc.baudRate)),
};

// The channel number fills the "%d" after CH, so these forms work just with a channel passed to
// AddItems. For channel 3 with word 0x5, title "Door" and record 0, the request gains
// "&DVR.Camera.CH3.Title=Door&DVR.Camera.CH3.Record=NO".
constexpr Item kChannel[] = {
    Text(0x1, "&DVR.Camera.CH%d.Title=%s", CHANNEL_FIELD(title), Mark::kChannelTitle),
    TwoWay(0x2, "&DVR.Camera.CH%d.Cov=YES", "&DVR.Camera.CH%d.Cov=NO", CHANNEL_FIELD(cov)),
    TwoWay(0x4, "&DVR.Camera.CH%d.Record=YES", "&DVR.Camera.CH%d.Record=NO", CHANNEL_FIELD(record)),
};

// A recording switch and its rate have separate bits, so 0x30 is needed to send ManualRecord
// together with ManualRecordIPS. For GroupFix a nonzero field sends FIX and zero sends GROUP.
constexpr Item kDvrRecording[] = {
    Text(0x1, "&DVR.Record.ImageSize=%s", FIELD(dvr.recordImageSizeText)),
    Text(0x2, "&DVR.Record.Quality=%s", FIELD(dvr.recordQualityText)),
    TwoWay(0x4, "&DVR.Record.PreAlarmRecord=ON", "&DVR.Record.PreAlarmRecord=OFF", FIELD(dvr.preAlarmRecord)),
    TwoWay(0x8, "&DVR.Record.Overwrite=YES", "&DVR.Record.Overwrite=NO", FIELD(dvr.overwrite)),
    TwoWay(0x10, "&DVR.Record.ManualRecord=ON", "&DVR.Record.ManualRecord=OFF", FIELD(dvr.manualRecord)),
    Number(0x20, "&DVR.Record.ManualRecordIPS=%d", FIELD(dvr.manualRecordIps)),
    TwoWay(0x40, "&DVR.Record.EventRecord=ON", "&DVR.Record.EventRecord=OFF", FIELD(dvr.eventRecord)),
    Number(0x80, "&DVR.Record.EventRecordIPS=%d", FIELD(dvr.eventRecordIps)),
    TwoWay(0x100, "&DVR.Record.TimerRecord=ON", "&DVR.Record.TimerRecord=OFF", FIELD(dvr.timerRecord)),
    Number(0x200, "&DVR.Record.TimerRecordIPS=%d", FIELD(dvr.timerRecordIps)),
    TwoWay(0x400, "&DVR.Record.GroupFix=FIX", "&DVR.Record.GroupFix=GROUP", FIELD(dvr.groupFix)),
};

// The timer lines go by their own line selections, whatever the word says.
constexpr Item kDvrTimers[] = {
    TwoWay(0x1, "&DVR.Timer.Record.Enable=ON", "&DVR.Timer.Record.Enable=OFF", FIELD(dvr.recordTimerEnable)),
    TimerLines("&DVR.Timer.Record.L%d.Time=0x%x,0x%x,0x%x,0x%x,0x%x,0x%x", FIELD(dvr.recordTimerLineSelection)),
    TwoWay(0x2, "&DVR.Timer.Motion.Enable=ON", "&DVR.Timer.Motion.Enable=OFF", FIELD(dvr.motionTimerEnable)),
    TimerLines("&DVR.Timer.Motion.L%d.Time=0x%x,0x%x,0x%x,0x%x,0x%x,0x%x", FIELD(dvr.motionTimerLineSelection)),
};

// The last item reads notification.method, which is outside the dvr part of the record. Setting
// that field therefore affects this section as well as the notification section, whichever of them
// is selected.
constexpr Item kDvrAlarm[] = {
    TwoWay(0x1, "&DVR.Misc.Interface.ExternalIO=ON", "&DVR.Misc.Interface.ExternalIO=OFF", FIELD(dvr.misc.externalIo)),
    TwoWay(0x2, "&DVR.Misc.Buzzer.Enable=ON", "&DVR.Misc.Buzzer.Enable=OFF", FIELD(dvr.misc.buzzerEnable)),
    TwoWay(0x4, "&DVR.Misc.Buzzer.Motion.Enable=ON", "&DVR.Misc.Buzzer.Motion.Enable=OFF", FIELD(dvr.misc.buzzerMotion)),
    TwoWay(0x8, "&DVR.Misc.Buzzer.Alarm.Enable=ON", "&DVR.Misc.Buzzer.Alarm.Enable=OFF", FIELD(dvr.misc.buzzerAlarm)),
    TwoWay(0x10, "&DVR.Misc.Buzzer.VideoLoss.Enable=ON", "&DVR.Misc.Buzzer.VideoLoss.Enable=OFF",
           FIELD(dvr.misc.buzzerVideoLoss)),
    TwoWay(0x20, "&DVR.Misc.Buzzer.KeyInput.Enable=ON", "&DVR.Misc.Buzzer.KeyInput.Enable=OFF",
           FIELD(dvr.misc.buzzerKeyInput)),
    Number(0x40, "&DVR.Misc.Buzzer.Duration=%d", FIELD(dvr.misc.buzzerDuration)),
    Listed(0x80, FIELD(notification.method), kNotificationMethods),
};

// The marks on Title and DateFormat lead to the update of the session's title block after a
// successful write. An item added here without a mark is sent but leaves that block as it was.
constexpr Item kDvrDisplay[] = {
    TwoWay(0x1, "&DVR.Display.Title=ON", "&DVR.Display.Title=OFF", FIELD(dvr.display.title), Mark::kDisplayTitle),
    TwoWay(0x2, "&DVR.Display.Event=ON", "&DVR.Display.Event=OFF", FIELD(dvr.display.event)),
    TwoWay(0x4, "&DVR.Display.QuickStatus=ON", "&DVR.Display.QuickStatus=OFF", FIELD(dvr.display.quickStatus)),
    Number(0x8, "&DVR.Display.FullScrSeqDuration=%d", FIELD(dvr.display.fullScreenSeqDuration)),
    Number(0x10, "&DVR.Display.QuadSeqDuration=%d", FIELD(dvr.display.quadSeqDuration)),
    Number(0x20, "&DVR.Display.CallMonitorDuration=%d", FIELD(dvr.display.callMonitorDuration)),
    Listed(0x40, FIELD(dvr.misc.dateFormat),
           {"&DVR.Misc.DateFormat=0", "&DVR.Misc.DateFormat=1", "&DVR.Misc.DateFormat=2"}, Mark::kDateFormat),
};

// Each field names the value member inside its setting, so that offset and size describe the
// number itself and not the struct around it.
constexpr Item kCameraImage[] = {
    Number(0x1, "&Camera.General.BackLight.Value=%d", FIELD(camera.backLight.value)),
    Number(0x2, "&Camera.General.Mirror.Value=%d", FIELD(camera.mirror.value)),
    Number(0x4, "&Camera.General.Colorness.Value=%d", FIELD(camera.colorness.value)),
    Number(0x8, "&Camera.General.Brightness.Value=%d", FIELD(camera.brightness.value)),
    Number(0x10, "&Camera.General.AGC.Value=%d", FIELD(camera.agc.value)),
    Number(0x20, "&Camera.General.Sharpness.Value=%d", FIELD(camera.sharpness.value)),
    Number(0x40, "&Camera.General.Iris.Value=%d", FIELD(camera.iris.value)),
    Number(0x80, "&Camera.General.WhiteBalance.Value=%d", FIELD(camera.whiteBalance.value)),
    Number(0x100, "&Camera.General.Shutter.Value=%d", FIELD(camera.shutter.value)),
    Number(0x200, "&Camera.General.AutoFocus.Value=%d", FIELD(camera.autoFocus.value)),
};

// Display fills all four form places: 0 sends OFF, 1 CAMERA, 2 PRESET and 3 ALL. A value below 0
// or above 3 is skipped without failing the write.
constexpr Item kCameraSystem[] = {
    Listed(0x1, FIELD(camera.system.display),
           {"&Camera.System.Display=OFF", "&Camera.System.Display=CAMERA", "&Camera.System.Display=PRESET",
            "&Camera.System.Display=ALL"}),
    Text(0x2, "&Camera.System.Position=%s", FIELD(camera.system.position)),
    Number(0x4, "&Camera.System.ID=%d", FIELD(camera.system.id)),
    Text(0x8, "&Camera.System.TurboStep=%s", FIELD(camera.system.turboStep)),
    Text(0x10, "&Camera.System.Baudrate=%s", FIELD(camera.system.baudrate)),
    TwoWay(0x20, "&Camera.System.LocalControl=ENABLE", "&Camera.System.LocalControl=DISABLE",
           FIELD(camera.system.localControl)),
    TwoWay(0x40, "&Camera.System.IsTiltUpLimit=YES", "&Camera.System.IsTiltUpLimit=NO",
           FIELD(camera.system.isTiltUpLimit)),
    Number(0x80, "&Camera.System.Speed.Pan=%d", FIELD(camera.system.speedPan)),
    Number(0x100, "&Camera.System.Speed.Tilt=%d", FIELD(camera.system.speedTilt)),
    Number(0x200, "&Camera.System.Speed.Zoom=%d", FIELD(camera.system.speedZoom)),
    Number(0x400, "&Camera.System.Speed.Focus=%d", FIELD(camera.system.speedFocus)),
};

// The three numbers are sent as they stand in the record; no range is checked here or in the query
// builder.
constexpr Item kCameraTracking[] = {
    Number(0x1, "&Camera.Tracking.LimitP1=%d", FIELD(camera.trackingLimitP1)),
    Number(0x2, "&Camera.Tracking.LimitP2=%d", FIELD(camera.trackingLimitP2)),
    Number(0x4, "&Camera.Tracking.Time=%d", FIELD(camera.trackingTime)),
};

// The bits start at 0x8, as those of the matching DVR items do. Bits 0x1 to 0x4 name no item in
// this table, so a word of 0x7 adds nothing to the request.
constexpr Item kCameraDaylight[] = {
    TwoWay(0x8, "&Misc.DaylightSaving.Enable=ON", "&Misc.DaylightSaving.Enable=OFF", FIELD(daylight.enable)),
    Text(0x10, "&Misc.DaylightSaving.AdjustTime=%s", FIELD(daylight.adjustTime)),
    Text(0x20, "&Misc.DaylightSaving.DaylightStart=%s", FIELD(daylight.daylightStart)),
    Text(0x40, "&Misc.DaylightSaving.DaylightEnd=%s", FIELD(daylight.daylightEnd)),
};

using W = DvrConfigWriteSelection;
// The rows are in send order, which differs from bit order: a selection of 0x10041 sends General,
// then UPNP (0x10000), then Video (0x40). The second column says which member of the write
// selection holds the item word. The nullptr of the channel row makes the query builder go through
// the channels and take each one's own word instead.
constexpr Section kSections[] = {
    {0x1,             &W::general,        kGeneral},
    {0x2,             &W::notification,   kNotification},
    {0x4,             &W::network,        kNetwork},
    {kDnsSection,     &W::dns,            kDns},
    {0x10,            &W::mail,           kMail},
    {0x20,            &W::ftp,            kFtp},
    {0x10000,         &W::upnp,           kUpnp},
    {0x40,            &W::video,          kVideo},
    {0x80,            &W::dvrSystem,      kDvrSystem},
    {kChannelSection, nullptr,            kChannel},
    {0x200,           &W::dvrRecording,   kDvrRecording},
    {0x400,           &W::dvrTimers,      kDvrTimers},
    {0x800,           &W::dvrAlarm,       kDvrAlarm},
    {0x1000,          &W::dvrDisplay,     kDvrDisplay},
    {0x2000,          &W::cameraImage,    kCameraImage},
    {0x4000,          &W::cameraSystem,   kCameraSystem},
    {0x8000,          &W::cameraTracking, kCameraTracking},
    {0x20000,         &W::cameraDaylight, kCameraDaylight},
};
// clang-format on

// A timer item's seven lines follow its line selection.
static_assert(offsetof(DvrDvrConfig, motionTimerLines) == offsetof(DvrDvrConfig, motionTimerLineSelection) + 4);
// AddItem finds the lines by adding 4, the size of the selection, to the selection's offset. A
// member or padding placed between the two would make it send wrong bytes, so the build stops here
// instead.
static_assert(offsetof(DvrDvrConfig, recordTimerLines) == offsetof(DvrDvrConfig, recordTimerLineSelection) + 4);

}  // namespace

// The span refers to a constexpr array with static storage, so callers may keep it for as long as
// the program runs.
std::span<const Section> Sections() { return kSections; }

}  // namespace onwatch::config_items
