// What a parsed device answer may leave in the host's record, checked from
// outside: every text the parse wrote (and every text that was terminated
// before) ends inside its field, counts the library keeps stay within the
// tables they count, and the reading cursors of a camera record stay inside
// their tables (or where a host's record had them). A broken promise stops
// the process, so that the fuzzer reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dvr/onwatch.h"
#include "fuzz/common/fuzz_file.h"

namespace onwatch::fuzzing {

// Offsets count from the start of the record being checked, and size is the whole array including
// room for the terminator. A text that fills every byte of its field therefore counts as
// unterminated.
struct TextField {
  size_t offset;
  size_t size;
};
using TextFields = std::vector<TextField>;

// The null pointer is never dereferenced, because sizeof does not evaluate its operand. The member
// must be a char array inside the record: for a pointer, sizeof would give the pointer's size
// instead of the text's. Nested members such as filter.inputRules work too.
#define DVR_TEXT(type, member) TextField{offsetof(type, member), sizeof(static_cast<type*>(nullptr)->member)}

// Appends the fields of a record type that lies at base within the record checked.
inline void Add(TextFields& to, size_t base, std::initializer_list<TextField> fields) {
  // The incoming offsets are relative to the nested type. With base 100, a field at offset 8 is
  // stored as 108, so one list can mix fields from several nested records.
  for (const TextField& f : fields) to.push_back({base + f.offset, f.size});
}

inline void GeneralTexts(TextFields& t, size_t base) {
  Add(t, base, {DVR_TEXT(DvrGeneralConfig, language), DVR_TEXT(DvrGeneralConfig, defaultLanguage),
                DVR_TEXT(DvrGeneralConfig, deviceTitle)});
}
inline void AccountTexts(TextFields& t, size_t base) {
  // Every slot is listed, whatever userCount says, so a write into a slot behind the count is
  // checked as well.
  for (int n = 0; n < DVR_ACCOUNT_USERS; ++n) {
    const size_t user = base + offsetof(DvrAccountConfig, users) + n * sizeof(DvrAccountUser);
    Add(t, user, {DVR_TEXT(DvrAccountUser, userName), DVR_TEXT(DvrAccountUser, password)});
  }
}
inline void SntpTexts(TextFields& t, size_t base) { Add(t, base, {DVR_TEXT(DvrSntpConfig, serverName)}); }
inline void NetworkTexts(TextFields& t, size_t base) {
  using N = DvrNetworkConfig;
  Add(t, base,
      {DVR_TEXT(N, ipAddress), DVR_TEXT(N, defaultRouter), DVR_TEXT(N, subnetMask), DVR_TEXT(N, dnsServer1),
       DVR_TEXT(N, dnsServer2), DVR_TEXT(N, pppoeUsername), DVR_TEXT(N, pppoePassword),
       DVR_TEXT(N, dnsUpdateUsername), DVR_TEXT(N, dnsUpdateDefaultUsername), DVR_TEXT(N, dnsUpdatePassword),
       DVR_TEXT(N, dnsUpdatePasswordToWrite), DVR_TEXT(N, dnsUpdateDomain), DVR_TEXT(N, ddnsAuthText),
       DVR_TEXT(N, ddnsAuthCookie), DVR_TEXT(N, smtpSender), DVR_TEXT(N, smtpMailServer), DVR_TEXT(N, smtpReceivers),
       DVR_TEXT(N, smtpAuthUsername), DVR_TEXT(N, smtpAuthPassword), DVR_TEXT(N, ftpUsername),
       DVR_TEXT(N, ftpPassword), DVR_TEXT(N, ftpServer), DVR_TEXT(N, ftpDirectory), DVR_TEXT(N, macAddress),
       DVR_TEXT(N, upnpFriendlyName), DVR_TEXT(N, filter.inputRules)});
  // The nested SNTP part goes through the same helper that serves a standalone SNTP record with
  // base 0, so a field added there is covered in both places.
  SntpTexts(t, base + offsetof(N, sntp));
}
inline void VideoTexts(TextFields& t, size_t base) {
  using V = DvrVideoConfig;
  Add(t, base,
      {DVR_TEXT(V, jpegResolution.text), DVR_TEXT(V, jpegQuality.text), DVR_TEXT(V, mpeg4Resolution.text),
       DVR_TEXT(V, mpeg4Quality.text), DVR_TEXT(V, h264Resolution.text), DVR_TEXT(V, h264Quality.text)});
}
inline void PropertiesTexts(TextFields& t, size_t base) {
  using P = DvrPropertiesConfig;
  Add(t, base,
      {DVR_TEXT(P, sbootVersion), DVR_TEXT(P, kernelVersion), DVR_TEXT(P, applicationVersion),
       DVR_TEXT(P, xmlVersion), DVR_TEXT(P, mcuVersion), DVR_TEXT(P, firmwareVersion)});
}
inline void DaylightTexts(TextFields& t, size_t base) {
  using D = DvrDaylightSavingConfig;
  Add(t, base, {DVR_TEXT(D, daylightStart), DVR_TEXT(D, daylightEnd), DVR_TEXT(D, adjustTime)});
}
inline void MiscTexts(TextFields& t, size_t base) {
  using M = DvrMiscConfig;
  Add(t, base,
      {DVR_TEXT(M, serialType), DVR_TEXT(M, baudRate), DVR_TEXT(M, hostId), DVR_TEXT(M, daylightStart),
       DVR_TEXT(M, daylightEnd), DVR_TEXT(M, adjustTime)});
}
inline void ChannelTexts(TextFields& t, size_t base) { Add(t, base, {DVR_TEXT(DvrChannelConfig, title)}); }
inline void DvrTexts(TextFields& t, size_t base) {
  MiscTexts(t, base + offsetof(DvrDvrConfig, misc));
  // One loop walks two parallel tables, channels and devices. Both need at least DVR_CHANNELS
  // entries, or the offsets would point past the table.
  for (int n = 0; n < DVR_CHANNELS; ++n) {
    ChannelTexts(t, base + offsetof(DvrDvrConfig, channels) + n * sizeof(DvrChannelConfig));
    Add(t, base + offsetof(DvrDvrConfig, devices) + n * sizeof(DvrAttachedDevice),
        {DVR_TEXT(DvrAttachedDevice, deviceTypeText)});
  }
  Add(t, base, {DVR_TEXT(DvrDvrConfig, recordImageSizeText), DVR_TEXT(DvrDvrConfig, recordQualityText)});
}
inline void CameraSystemTexts(TextFields& t, size_t base) {
  using S = DvrCameraSystemConfig;
  Add(t, base, {DVR_TEXT(S, title), DVR_TEXT(S, position), DVR_TEXT(S, turboStep), DVR_TEXT(S, baudrate)});
}
inline void CameraTexts(TextFields& t, size_t base) {
  CameraSystemTexts(t, base + offsetof(DvrCameraConfig, system));
  // Unused presets are included. One that the parse leaves alone and that had no terminator before
  // passes CheckTexts, so listing it costs nothing.
  for (int n = 0; n < DVR_CAMERA_PRESETS; ++n) {
    Add(t, base + offsetof(DvrCameraConfig, presets) + n * sizeof(DvrPreset), {DVR_TEXT(DvrPreset, name)});
  }
  for (int s = 0; s < DVR_CRUISE_SEQUENCES; ++s) {
    Add(t, base + offsetof(DvrCameraConfig, sequences) + s * sizeof(DvrCruiseSequence),
        {DVR_TEXT(DvrCruiseSequence, name), DVR_TEXT(DvrCruiseSequence, anchorNo)});
  }
}
inline void AllTexts(TextFields& t, size_t base) {
  using A = DvrConfigAllRecord;
  // Each section reuses the helper of its own record type, shifted by the section's offset. A
  // section left out here would go unchecked in the combined record without any error.
  GeneralTexts(t, base + offsetof(A, general));
  AccountTexts(t, base + offsetof(A, account));
  NetworkTexts(t, base + offsetof(A, network));
  VideoTexts(t, base + offsetof(A, video));
  DvrTexts(t, base + offsetof(A, dvr));
  PropertiesTexts(t, base + offsetof(A, properties));
  CameraTexts(t, base + offsetof(A, camera));
  DaylightTexts(t, base + offsetof(A, daylight));
}
inline void OnlineUsersTexts(TextFields& t, size_t base) {
  // The bound is a literal, so it has to be kept in step with the length of the users table: too
  // large reads beyond the table, too small leaves entries unchecked.
  for (int n = 0; n < 10; ++n) {
    Add(t, base + offsetof(DvrOnlineUsersRecord, users) + n * sizeof(DvrOnlineUser),
        {DVR_TEXT(DvrOnlineUser, userName), DVR_TEXT(DvrOnlineUser, address)});
  }
}
inline void EventLogTexts(TextFields& t, size_t base) {
  for (int n = 0; n < DVR_EVENT_LOG_ENTRIES; ++n) {
    Add(t, base + offsetof(DvrEventLogRecord, entries) + n * sizeof(DvrEventLogEntry),
        {DVR_TEXT(DvrEventLogEntry, text)});
  }
}
inline void PtzPresetListTexts(TextFields& t, size_t base) {
  for (int n = 0; n < DVR_PTZ_PRESET_LIST_ENTRIES; ++n) {
    Add(t, base + offsetof(DvrPtzPresetListRecord, entries) + n * sizeof(DvrPtzPresetEntry),
        {DVR_TEXT(DvrPtzPresetEntry, name)});
  }
}
inline void LoginInfoTexts(TextFields& t, size_t base) {
  Add(t, base, {DVR_TEXT(DvrLoginInfoRecord, firmwareVersion), DVR_TEXT(DvrLoginInfoRecord, streamFormat)});
}
inline void CapabilityTexts(TextFields& t, size_t base) {
  using C = DvrCapabilityRecord;
  Add(t, base,
      {DVR_TEXT(C, productType), DVR_TEXT(C, videoFormat), DVR_TEXT(C, videoFormatDefault),
       DVR_TEXT(C, videoResolution), DVR_TEXT(C, videoQuality)});
}

#undef DVR_TEXT

// A text that the parse changed, or that was terminated before it, ends
// inside its field.
inline void CheckTexts(const uint8_t* before, const uint8_t* after, const TextFields& fields) {
  // Both pointers must address records of the same type that reach at least to the end of the last
  // listed field, with before copied ahead of the read. For a four-byte field, "abc" turning into
  // four letters without a terminator fails, four unterminated bytes left as they were pass, and
  // the same four with one byte altered to another non-zero value fail.
  for (const TextField& f : fields) {
    const bool wasTerminated = std::memchr(before + f.offset, 0, f.size) != nullptr;
    // The whole field is compared, so a change behind the terminator counts as a change too.
    const bool changed = std::memcmp(before + f.offset, after + f.offset, f.size) != 0;
    if (wasTerminated || changed) {
      dvr::fuzzing::Require(std::memchr(after + f.offset, 0, f.size) != nullptr, "a text ends inside its field");
    }
  }
}

// A count kept in [low, high] when it started there; elsewhere it may only
// stay or come back into the range.
inline void CheckKeptWithin(int32_t before, int32_t after, int32_t low, int32_t high, const char* what) {
  // Both bounds are inclusive. With a range of 0 to 255, a count going from 5 to 256 fails. One
  // that starts at 300 may stay 300 or become 12, but 301 fails.
  const bool inside = after >= low && after <= high;
  if (before >= low && before <= high) {
    dvr::fuzzing::Require(inside, what);
  } else {
    dvr::fuzzing::Require(inside || after == before, what);
  }
}

// The reading cursors run from before the first entry (-1) to one past the last (full).
inline void CheckCamera(const DvrCameraConfig& before, const DvrCameraConfig& after) {
  CheckKeptWithin(before.presetCursor, after.presetCursor, -1, DVR_CAMERA_PRESETS, "the preset cursor stays in its table");
  for (int s = 0; s < DVR_CRUISE_SEQUENCES; ++s) {
    CheckKeptWithin(before.sequences[s].anchorCursor, after.sequences[s].anchorCursor, -1, DVR_CRUISE_ANCHORS,
                    "an anchor cursor stays in its table");
    const uint8_t* order = after.sequences[s].anchorOrder;
    // An untouched order may still hold arbitrary host bytes, so it is skipped. As soon as one
    // byte differs, all sixteen must be in range, including those that kept their old value.
    if (std::memcmp(before.sequences[s].anchorOrder, order, 16) == 0) continue;
    for (int k = 0; k < 16; ++k) {
      dvr::fuzzing::Require(order[k] <= DVR_CRUISE_ANCHORS, "the anchor order holds anchor numbers");
    }
  }
}

inline void CheckAccount(const DvrAccountConfig& before, const DvrAccountConfig& after) {
  CheckKeptWithin(before.userCount, after.userCount, 0, DVR_ACCOUNT_USERS, "the user count stays in its table");
}

inline void CheckEventLog(const DvrEventLogRecord& before, const DvrEventLogRecord& after) {
  CheckKeptWithin(before.entryCount, after.entryCount, 0, DVR_EVENT_LOG_ENTRIES, "the event log count stays in its table");
}

// The disk count stays in its table and the search list (which a read starts
// afresh) is the chain the count says, linked both ways.
inline void CheckDiskList(const DvrDiskListRecord& before, const DvrDiskListRecord& after) {
  // Only the disk count is compared with the earlier record. The list checks below look at after
  // alone, so the caller must clear both node pointers and the search count before the read.
  CheckKeptWithin(before.diskCount, after.diskCount, 0, 255, "the disk count stays in its table");
  int32_t nodes = 0;
  const DvrSearchNode* previous = nullptr;
  // The walk also ends on a chain that loops back: the first node met twice is reached from a
  // different predecessor than before, so its previous link no longer matches and the check below
  // stops the process. Nodes are only read here, and freeing them is left to the caller.
  for (const DvrSearchNode* node = after.firstNode; node != nullptr; node = node->next) {
    dvr::fuzzing::Require(node->previous == previous, "search nodes are linked both ways");
    // Names are checked unconditionally, since a node has no earlier state to compare with.
    dvr::fuzzing::Require(std::memchr(node->name, 0, sizeof node->name) != nullptr, "a node's name ends inside it");
    previous = node;
    ++nodes;
  }
  // For an empty list previous is still null, so lastNode must be null and the count zero.
  dvr::fuzzing::Require(after.lastNode == previous, "the last node ends the chain");
  dvr::fuzzing::Require(after.searchCount == nodes, "the search count is the chain's length");
}

}  // namespace onwatch::fuzzing
