// Named values of every record the device's reads fill.
#include "host/src/jobs/config_records.h"

#include <string>

#include "host/src/core/field_text.h"
#include "host/src/core/time_text.h"

namespace dvrview {

namespace {

// Keys are the record's field names under a prefix, so that a key says
// which record and field a value came from.
struct Keys {
  // Put in front of the name as it is, with no dot added, so a prefix has to end in its own dot:
  // "sntp." and "gmt" give "sntp.gmt".
  std::string prefix;
  std::string operator()(const char* name) const { return prefix + name; }
  std::string operator()(const std::string& name) const { return prefix + name; }
};

// Indexed("user", 1, "name") gives "user.1.name". The index is printed as passed; callers add 1 to
// their array index, so keys count from one.
std::string Indexed(const char* group, int index, const char* name) {
  return std::string(group) + "." + std::to_string(index) + "." + name;
}

// Reports only the control's value, under a key such as "brightness.value" behind the prefix of
// the caller's Keys.
void DescribeImageControl(const char* name, const DvrImageControl& control, const Keys& key, Fields& out) {
  out.Number(key(std::string(name) + ".value"), control.value);
}

}  // namespace

// Serves two reads: the whole-device record, where Describe leaves the prefix to its default, and
// the general record alone, where it passes one. The names behind the prefix are the same in both.
// The other functions with a prefix parameter work alike.
void DescribeGeneral(const DvrGeneralConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Text(key("deviceTitle"), r.deviceTitle)
      .Text(key("language"), r.language)
      .Text(key("defaultLanguage"), r.defaultLanguage)
      .Number(key("turboStep"), r.turboStep)
      .Number(key("maxLog"), r.maxLog);
}

// Passwords go through Secret, while the user names beside them go through Text; a new credential
// field belongs with Secret. Integer switches become flags by comparing with zero, so any nonzero
// value counts as on.
void DescribeNetwork(const DvrNetworkConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Number(key("bootProto"), r.bootProto)
      .Text(key("ipAddress"), r.ipAddress)
      .Text(key("subnetMask"), r.subnetMask)
      .Text(key("defaultRouter"), r.defaultRouter)
      .Text(key("dnsServer1"), r.dnsServer1)
      .Text(key("dnsServer2"), r.dnsServer2)
      .Number(key("webPort"), r.webPort)
      .Text(key("macAddress"), r.macAddress)
      .Text(key("pppoeUsername"), r.pppoeUsername)
      .Secret(key("pppoePassword"), r.pppoePassword)
      .Flag(key("dnsUpdateEnabled"), r.dnsUpdateEnabled != 0)
      .Text(key("dnsUpdateUsername"), r.dnsUpdateUsername)
      .Secret(key("dnsUpdatePassword"), r.dnsUpdatePassword)
      .Text(key("dnsUpdateDomain"), r.dnsUpdateDomain)
      .Number(key("dnsName"), r.dnsName)
      .Text(key("smtpMailServer"), r.smtpMailServer)
      .Text(key("smtpSender"), r.smtpSender)
      .Text(key("smtpReceivers"), r.smtpReceivers)
      .Flag(key("smtpAuthEnabled"), r.smtpAuthEnabled != 0)
      .Text(key("smtpAuthUsername"), r.smtpAuthUsername)
      .Secret(key("smtpAuthPassword"), r.smtpAuthPassword)
      .Text(key("ftpServer"), r.ftpServer)
      .Number(key("ftpPort"), r.ftpPort)
      .Text(key("ftpDirectory"), r.ftpDirectory)
      .Text(key("ftpUsername"), r.ftpUsername)
      .Secret(key("ftpPassword"), r.ftpPassword);
  // The nested record extends the current prefix: "network." would become "network.sntp.", giving
  // "network.sntp.serverName". The temporary string lives until the call returns, which is long
  // enough for its c_str().
  DescribeSntp(r.sntp, out, (key.prefix + "sntp.").c_str());
  // The filter's fields sit in a nested struct but have no function of their own, so their keys
  // spell out "filter." by hand. An inputPolicy of 0 reads "deny", anything else "allow".
  out.Flag(key("upnpEnabled"), r.upnpEnabled != 0)
      .Text(key("upnpFriendlyName"), r.upnpFriendlyName)
      .Flag(key("filter.enabled"), r.filter.enabled != 0)
      .Text(key("filter.inputPolicy"), r.filter.inputPolicy != 0 ? "allow" : "deny")
      .Text(key("filter.inputRules"), r.filter.inputRules)
      .Number(key("filter.errorCount"), r.filter.errorCount)
      .Number(key("filter.errorLocktime"), r.filter.errorLocktime);
}

// Only the two triggers are on/off values; method and mediaType are passed on as the device's own
// numbers, without names.
void DescribeNotification(const DvrNotificationConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Flag(key("triggerAlarm"), r.triggerAlarm != 0)
      .Flag(key("triggerMotion"), r.triggerMotion != 0)
      .Number(key("triggerDuration"), r.triggerDuration)
      .Number(key("method"), r.method)
      .Number(key("mediaType"), r.mediaType)
      .Number(key("recordTime"), r.recordTime);
}

// Two-way settings are named by comparing with zero: system 0 reads "NTSC" and any other value
// "PAL"; streamFormat 0 reads "MPEG4" and any other value "MJPG". Resolution and quality appear as
// their bare codes.
void DescribeVideo(const DvrVideoConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Number(key("brightness"), r.brightness)
      .Number(key("contrast"), r.contrast)
      .Number(key("hue"), r.hue)
      .Number(key("saturation"), r.saturation)
      .Text(key("system"), r.system != 0 ? "PAL" : "NTSC")
      .Number(key("framerate"), r.framerate)
      .Text(key("streamFormat"), r.streamFormat != 0 ? "MJPG" : "MPEG4")
      .Number(key("jpegResolution"), r.jpegResolution.code)
      .Number(key("jpegQuality"), r.jpegQuality.code);
}

// The count is reported as received, even where it is larger than the number of accounts listed
// after it.
void DescribeAccount(const DvrAccountConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Number(key("maxUsers"), r.maxUsers).Number(key("userCount"), r.userCount).Flag(key("anonymousLogin"), r.anonymousLogin != 0);
  // Bounded by the array as well as by the count, since the count comes from the device and could
  // point past the last entry. A count of zero or less lists nobody.
  for (int i = 0; i < DVR_ACCOUNT_USERS && i < r.userCount; ++i) {
    const DvrAccountUser& user = r.users[i];
    out.Text(key(Indexed("user", i + 1, "name")), user.userName)
        .Secret(key(Indexed("user", i + 1, "password")), user.password)
        .Number(key(Indexed("user", i + 1, "level")), user.level)
        .Number(key(Indexed("user", i + 1, "lifetime")), user.lifetime);
  }
}

// Versions are handled as text throughout, so nothing is parsed or compared here.
void DescribeProperties(const DvrPropertiesConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Text(key("firmwareVersion"), r.firmwareVersion)
      .Text(key("applicationVersion"), r.applicationVersion)
      .Text(key("kernelVersion"), r.kernelVersion)
      .Text(key("sbootVersion"), r.sbootVersion)
      .Text(key("xmlVersion"), r.xmlVersion)
      .Text(key("mcuVersion"), r.mcuVersion);
}

// Reports the device-wide settings first and then one group of keys per channel. The channels
// argument comes from QueryContext, not from the record.
void DescribeDvr(const DvrDvrConfig& r, int channels, Fields& out, const char* prefix) {
  const Keys key{prefix};
  const DvrMiscConfig& misc = r.misc;
  out.Text(key("misc.serialType"), misc.serialType)
      .Text(key("misc.baudRate"), misc.baudRate)
      .Text(key("misc.hostId"), misc.hostId)
      .Text(key("misc.videoSystem"), misc.videoSystem != 0 ? "PAL" : "NTSC")
      .Number(key("misc.dateFormat"), misc.dateFormat)
      .Number(key("misc.currentHddNum"), misc.currentHddNum)
      .Flag(key("misc.buzzerEnable"), misc.buzzerEnable != 0)
      .Flag(key("misc.daylightSavingEnable"), misc.daylightSavingEnable != 0)
      .Flag(key("misc.deInterlace"), misc.deInterlace != 0)
      .Flag(key("manualRecord"), r.manualRecord != 0)
      .Flag(key("eventRecord"), r.eventRecord != 0)
      .Flag(key("timerRecord"), r.timerRecord != 0)
      .Number(key("recordQuality"), r.recordQuality)
      .Flag(key("overwrite"), r.overwrite != 0)
      .Flag(key("display.title"), r.display.title != 0);
  // A count from 1 to DVR_CHANNELS - 1 limits the list. Zero, which is the default in
  // QueryContext, a negative or a too large count falls back to all DVR_CHANNELS entries, so the
  // index stays inside the arrays.
  const int shown = channels > 0 && channels < DVR_CHANNELS ? channels : DVR_CHANNELS;
  for (int c = 0; c < shown; ++c) {
    // One channel's values are spread over three parallel arrays with the same index: for c = 0,
    // "channel.1.title" comes from channels[0], "channel.1.ptzId" from devices[0] and
    // "channel.1.motionDetect" from detection[0].
    const DvrChannelConfig& channel = r.channels[c];
    out.Text(key(Indexed("channel", c + 1, "title")), channel.title)
        .Number(key(Indexed("channel", c + 1, "brightness")), channel.brightness)
        .Number(key(Indexed("channel", c + 1, "contrast")), channel.contrast)
        .Number(key(Indexed("channel", c + 1, "hue")), channel.hue)
        .Number(key(Indexed("channel", c + 1, "saturation")), channel.sue)
        .Flag(key(Indexed("channel", c + 1, "record")), channel.record != 0)
        .Number(key(Indexed("channel", c + 1, "deviceType")), r.devices[c].deviceType)
        .Number(key(Indexed("channel", c + 1, "ptzId")), r.devices[c].id)
        .Flag(key(Indexed("channel", c + 1, "motionDetect")), r.detection[c].detect != 0);
  }
}

// Covers the system settings, the image controls, the stored presets and an outline of the cruise
// sequences. Describe uses it for the camera code and as part of the whole-device read; the cruise
// code reads the same record type through DescribeCruise.
void DescribeCamera(const DvrCameraConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  const DvrCameraSystemConfig& system = r.system;
  out.Text(key("system.title"), system.title)
      .Text(key("system.position"), system.position)
      .Number(key("system.id"), system.id)
      .Number(key("system.display"), system.display)
      .Text(key("system.baudrate"), system.baudrate)
      .Number(key("system.speedPan"), system.speedPan)
      .Number(key("system.speedTilt"), system.speedTilt)
      .Number(key("system.speedZoom"), system.speedZoom);
  // The three controls share this function's Keys, so they land under the same prefix as the rest.
  DescribeImageControl("brightness", r.brightness, key, out);
  DescribeImageControl("sharpness", r.sharpness, key, out);
  DescribeImageControl("whiteBalance", r.whiteBalance, key, out);
  out.Number(key("presetCount"), r.presetCount);
  // The device's count is limited to the size of the array. The key carries the position in the
  // array, while the preset's own number is a separate value and may differ from it.
  for (int i = 0; i < DVR_CAMERA_PRESETS && i < r.presetCount; ++i) {
    const DvrPreset& preset = r.presets[i];
    out.Number(key(Indexed("preset", i + 1, "number")), preset.number)
        .Text(key(Indexed("preset", i + 1, "name")), preset.name)
        .Number(key(Indexed("preset", i + 1, "pan")), preset.pan)
        .Number(key(Indexed("preset", i + 1, "tilt")), preset.tilt)
        .Number(key(Indexed("preset", i + 1, "zoom")), preset.zoom);
  }
  out.Text(key("cruiseMode"), r.cruiseMode != 0 ? "auto pan" : "sequence").Number(key("cruiseActiveSeq"), r.cruiseActiveSeq);
  // Each sequence is listed, even one without a name or anchors, and only with its anchor count.
  // The anchors themselves come from DescribeCruise.
  for (int s = 0; s < DVR_CRUISE_SEQUENCES; ++s) {
    out.Text(key(Indexed("sequence", s + 1, "name")), r.sequences[s].name)
        .Number(key(Indexed("sequence", s + 1, "anchors")), r.sequences[s].count);
  }
}

// Takes no prefix, because this record is not part of the whole-device read and its keys cannot
// meet those of another record. At most ten users are listed, though onlineNumber is reported as
// received.
void DescribeOnlineUsers(const DvrOnlineUsersRecord& r, Fields& out) {
  out.Number("onlineNumber", r.onlineNumber);
  for (int i = 0; i < 10 && i < r.onlineNumber; ++i) {
    out.Text(Indexed("user", i + 1, "name"), r.users[i].userName)
        .Text(Indexed("user", i + 1, "address"), r.users[i].address)
        .Number(Indexed("user", i + 1, "level"), r.users[i].level)
        .Number(Indexed("user", i + 1, "media"), r.users[i].media);
  }
}

void DescribeDeviceTime(const DvrDeviceTimeRecord& r, Fields& out) { out.Text("time", TimeText(r.time)); }

// Lists at most DVR_EVENT_LOG_ENTRIES entries, whatever entryCount says. The three numbers of an
// entry are passed on without interpretation.
void DescribeEventLog(const DvrEventLogRecord& r, Fields& out) {
  out.Number("entryCount", r.entryCount);
  for (int i = 0; i < DVR_EVENT_LOG_ENTRIES && i < r.entryCount; ++i) {
    const DvrEventLogEntry& entry = r.entries[i];
    out.Text(Indexed("entry", i + 1, "time"), TimeText(entry.time))
        .Text(Indexed("entry", i + 1, "text"), entry.text)
        .Number(Indexed("entry", i + 1, "first"), entry.first)
        .Number(Indexed("entry", i + 1, "second"), entry.second)
        .Number(Indexed("entry", i + 1, "third"), entry.third);
  }
}

// Reports two separate lists: disk numbers from a fixed array and search results from a linked
// list. It only reads the nodes; ReadConfig frees them after this returns.
void DescribeDiskList(const DvrDiskListRecord& r, Fields& out) {
  out.Number("active", r.active).Number("diskCount", r.diskCount);
  // diskCount comes from the device, so the loop also stops after 255 entries.
  for (int i = 0; i < r.diskCount && i < 255; ++i) out.Number(Indexed("disk", i + 1, "number"), r.disks[i]);
  out.Number("searchCount", r.searchCount);
  int i = 0;
  // The walk ends at the null next pointer and not at searchCount, so the entries listed may
  // differ in number from the count reported above. i numbers them from 1.
  for (const DvrSearchNode* node = r.firstNode; node != nullptr; node = node->next) {
    ++i;
    out.Text(Indexed("entry", i, "name"), node->name)
        .Number(Indexed("entry", i, "number"), node->number)
        .Text(Indexed("entry", i, "time"), TimeText(node->time));
  }
}

// The limits are passed on in the device's own units, without conversion.
void DescribePtzLimits(const DvrPtzLimitsRecord& r, Fields& out) {
  out.Number("panLeftLimit", r.panLeftLimit)
      .Number("panRightLimit", r.panRightLimit)
      .Number("tiltUpLimit", r.tiltUpLimit)
      .Number("tiltDownLimit", r.tiltDownLimit)
      .Number("zoomWideLimit", r.zoomWideLimit)
      .Number("zoomTeleLimit", r.zoomTeleLimit);
}

void DescribePtzLocation(const DvrPtzLocationRecord& r, Fields& out) {
  out.Number("pan", r.pan).Number("tilt", r.tilt).Number("zoom", r.zoom).Number("focus", r.focus);
}

// No count is used here, so each slot is examined. Keys keep the slot's position and may have
// gaps: with slots 1 and 3 in use, the keys start with "preset.1" and "preset.3".
void DescribePtzPresets(const DvrPtzPresetListRecord& r, Fields& out) {
  for (int i = 0; i < DVR_PTZ_PRESET_LIST_ENTRIES; ++i) {
    const DvrPtzPresetEntry& entry = r.entries[i];
    // A slot is skipped only when both its number is 0 and its name is empty; one with just a name
    // is still listed.
    if (entry.number == 0 && entry.name[0] == '\0') continue;
    out.Number(Indexed("preset", i + 1, "number"), entry.number).Text(Indexed("preset", i + 1, "name"), entry.name);
  }
}

// Sequences count from 1, so sequence 1 reads sequences[0]. A number outside 1 to
// DVR_CRUISE_SEQUENCES adds no fields and raises no error, which leaves the caller with an empty
// result.
void DescribeCruise(const DvrCameraConfig& r, int sequence, Fields& out) {
  if (sequence < 1 || sequence > DVR_CRUISE_SEQUENCES) return;
  const DvrCruiseSequence& s = r.sequences[sequence - 1];
  out.Number("sequence", sequence).Text("name", s.name).Number("count", s.count);
  // The stored count is held to the size of the anchor array, as for presets and users.
  for (int i = 0; i < DVR_CRUISE_ANCHORS && i < s.count; ++i) {
    const DvrCruiseAnchor& anchor = s.anchors[i];
    out.Number(Indexed("anchor", i + 1, "number"), anchor.number)
        .Number(Indexed("anchor", i + 1, "preset"), anchor.presetNo)
        .Number(Indexed("anchor", i + 1, "dwellTime"), anchor.dwellTime);
  }
}

void DescribeLoginInfo(const DvrLoginInfoRecord& r, Fields& out) {
  out.Text("firmwareVersion", r.firmwareVersion).Text("streamFormat", r.streamFormat).Number("deviceType", r.deviceType);
}

// Used both for the time server read alone and by DescribeNetwork, which passes its own prefix
// extended by "sntp.". A method of 0 reads "automatic", anything else "manual".
void DescribeSntp(const DvrSntpConfig& r, Fields& out, const char* prefix) {
  const Keys key{prefix};
  out.Text(key("serverName"), r.serverName)
      .Number(key("gmt"), r.gmt)
      .Number(key("gmtOffset"), r.gmtOffset)
      .Text(key("method"), r.method != 0 ? "manual" : "automatic");
}

void DescribeClientAddress(const DvrClientAddressRecord& r, Fields& out) {
  out.Text("address", r.address).Number("port", r.port);
}

// Gives the length of the image but none of its data. The cookie goes through Secret, as passwords
// do.
void DescribeDdnsImage(const DvrDdnsImageRecord& r, Fields& out) {
  out.Secret("cookie", r.cookie).Number("imageLength", r.imageLength);
}

// Some keys differ from the field names here: videoInputNum appears as "videoInputs", and the
// other counts follow the same pattern.
void DescribeCapability(const DvrCapabilityRecord& r, Fields& out) {
  out.Text("productType", r.productType)
      .Number("deviceType", r.deviceType)
      .Number("videoInputs", r.videoInputNum)
      .Number("videoStreams", r.videoStreamNum)
      .Number("videoOutputs", r.videoOutputNum)
      .Text("videoFormat", r.videoFormat)
      .Text("videoResolution", r.videoResolution)
      .Text("videoQuality", r.videoQuality)
      .Number("audioInputs", r.audioInputNum)
      .Number("audioOutputs", r.audioOutputNum);
}

// Picks a few values from several parts of the whole-device record and gives them flat keys
// without a record prefix. Some keys are renamed to stand alone, such as "timeServer" for the SNTP
// serverName and "users" for userCount.
void SummariseAll(const DvrConfigAllRecord& r, int channels, Fields& out) {
  out.Text("deviceTitle", r.general.deviceTitle)
      .Text("applicationVersion", r.properties.applicationVersion)
      .Text("ipAddress", r.network.ipAddress)
      .Text("macAddress", r.network.macAddress)
      .Number("webPort", r.network.webPort)
      .Text("timeServer", r.network.sntp.serverName)
      .Text("videoSystem", r.dvr.misc.videoSystem != 0 ? "PAL" : "NTSC")
      .Number("users", r.account.userCount)
      .Number("audioChannel", r.audio.activeChannel);
  std::string titles;
  // Unlike in DescribeDvr, an unknown or too large channel count shows no titles here instead of
  // all DVR_CHANNELS of them.
  const int shown = channels > 0 && channels <= DVR_CHANNELS ? channels : 0;
  for (int c = 0; c < shown; ++c) {
    // The separator goes in front of each title but the first, so titles "Door" and "Yard" give
    // "Door, Yard".
    if (c > 0) titles += ", ";
    titles += FieldText(r.dvr.channels[c].title);
  }
  // With no channels shown, the key is left out instead of being written with an empty value.
  if (!titles.empty()) out.Text("channelTitles", titles);
}

}  // namespace dvrview
