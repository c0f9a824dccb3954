// The record parsers of the answers that are not configuration categories.
#include "live/src/config/state_answers.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "common/text_scan.h"
#include "dvr/platform.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/config/device_models.h"
#include "live/src/config/named_values.h"
#include "live/src/state/session.h"

namespace onwatch::answers {

using dvr::IntAfter;
using dvr::TextAfter;
using dvr::TextScanner;

namespace {

// The first of keys (in order) that line holds anywhere; *at: where. -1 for none.
int FirstKey(std::string_view line, std::initializer_list<std::string_view> keys, size_t* at) {
  // The order of keys decides, not their place in the line: if two keys occur, the one listed
  // first wins even when it stands later. Callers use the index to pick a field, so their key list
  // and field list must keep the same order. When -1 is returned, *at is not written.
  int index = 0;
  for (std::string_view key : keys) {
    size_t found = line.find(key);
    if (found != std::string_view::npos) {
      *at = found;
      return index;
    }
    ++index;
  }
  return -1;
}

// A bytewise clear, so Record must stay plain data without constructors or owning members.
// Pointers are overwritten, not followed: search nodes still hanging from a disk list record are
// not freed here.
template <typename Record>
void Zero(Record& record) {
  std::memset(&record, 0, sizeof record);
}

// Keeps the low 16 bits without a range check: 65537 becomes 1 and -1 becomes 65535.
uint16_t Word16(int32_t value) { return static_cast<uint16_t>(value); }

// "%d/%d/%d" then "%d:%d:%d" pieces of a date and time, each stored as read.
bool ReadDate(TextScanner& s, SYSTEMTIME& time) {
  // Parts are stored as soon as they are read, so a false result can leave the date half changed:
  // if the day is missing, year and month are already new. A month of 13 is stored as it stands.
  int32_t v = 0;
  if (!s.Int(v)) return false;
  time.wYear = Word16(v);
  if (!s.Literal("/") || !s.Int(v)) return false;
  time.wMonth = Word16(v);
  if (!s.Literal("/") || !s.Int(v)) return false;
  time.wDay = Word16(v);
  return true;
}
// As with ReadDate, a clock that stops after the minutes has set hour and minute, and leaves
// wSecond as it was.
bool ReadClock(TextScanner& s, SYSTEMTIME& time) {
  int32_t v = 0;
  if (!s.Int(v)) return false;
  time.wHour = Word16(v);
  if (!s.Literal(":") || !s.Int(v)) return false;
  time.wMinute = Word16(v);
  if (!s.Literal(":") || !s.Int(v)) return false;
  time.wSecond = Word16(v);
  return true;
}

// Searched with MatchReceived, where the received value may be shorter than the name, so order
// matters. "MPEG4" must stand before "MPEG4 AUDIO", or a plain "MPEG4" would match the longer name
// and give 3 instead of 1. "MPEG" already matches the first entry, with the same number 1.
const NamedValue kMedia[] = {
    {"MPEG4", 1},       {"MPEG", 1},        {"MPEG4 AUDIO", 3}, {"MPEG4_AUDIO", 3}, {"MPEG4 ULAW", 3},
    {"MPEG4_ULAW", 3},  {"MPEG AUDIO", 3},  {"MPEG_AUDIO", 3},  {"MPEG ULAW", 3},   {"MPEG_ULAW", 3},
    {"MJPEG", 2},       {"MJPG", 2},        {"JPEG", 2},        {"MJPEG AUDIO", 4}, {"MJPEG_AUDIO", 4},
    {"MJPEG ULAW", 4},  {"MJPEG_ULAW", 4},  {"MJPG AUDIO", 4},  {"MJPG_AUDIO", 4},  {"MJPG ULAW", 4},
    {"MJPG_ULAW", 4},   {"JPEG AUDIO", 4},  {"JPEG_AUDIO", 4},  {"JPEG ULAW", 4},   {"JPEG_ULAW", 4},
    {"H264", 5},        {"H264 AUDIO", 6},  {"H264_ULAW", 6},
};

// The result of Int is not passed on: a value without a number raises no error, and the caller
// goes on with the next line.
void StoreInt(std::string_view value, int32_t& field) {
  TextScanner scanner(value);
  scanner.Int(field);
}

}  // namespace

// Lines belong together by order alone: a user name line opens the next entry, and the address,
// level and media lines after it go to that entry. Without clearFirst the answer is laid over the
// old record, again from entry 0.
void OnlineUsers(std::string_view data, DvrOnlineUsersRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  constexpr size_t kUsers = std::size(DvrOnlineUsersRecord{}.users);
  size_t current = 0;  // before any user name line: entry 0
  size_t nextUser = 0;
  ForEachLine(data, [&](std::string_view line) {
    size_t at = 0;
    int key = FirstKey(line, {"Online-Number=", "Username=", "IPAddress=", "Level=", "Media="}, &at);
    if (key < 0) return true;
    // Lengths of the keys in the list above, in the same order; a key added or moved there needs
    // the same change here.
    constexpr size_t kKeyLengths[] = {14, 9, 10, 6, 6};
    std::string_view value = line.substr(at + kKeyLengths[key]);
    if (key == 0) {
      StoreInt(value, record.onlineNumber);
      return true;
    }
    if (key == 1) {
      std::string_view name;
      // With no name read, no entry is opened, and the lines that follow still go to the current
      // one.
      if (!TextScanner(value).Rest(name)) return true;
      current = nextUser < kUsers ? nextUser++ : kUsers;  // an eleventh user and its lines are ignored
      if (current < kUsers) CopyTextField(record.users[current].userName, name);
      return true;
    }
    // current equals kUsers once the table is full, which is one past the last entry and must not
    // be used as an index.
    if (current >= kUsers) return true;
    DvrOnlineUser& user = record.users[current];
    std::string_view text;
    if (key == 2) {
      // The address ends at white space, while level and media take the rest of the line because
      // names such as "POWER USER" hold a space.
      if (TextScanner(value).Word(text)) CopyTextField(user.address, text);
    } else if (key == 3) {
      if (TextScanner(value).Rest(text)) {
        if (auto level = MatchName(text, kUserLevels)) user.level = *level;
      }
    } else if (TextScanner(value).Rest(text)) {
      if (auto media = MatchReceived(text, kMedia)) user.media = static_cast<uint8_t>(*media);
    }
    return true;
  });
}

void ClientAddress(std::string_view data, DvrClientAddressRecord& record, bool clearFirst) {
  // Without clearFirst the call leaves the record untouched.
  if (!clearFirst) return;
  Zero(record);
  TextScanner scanner(FirstLine(data));
  std::string_view address;
  if (!scanner.Until(':', address)) return;
  CopyTextField(record.address, address);
  // AnyChar steps over the colon, so "host:80" gives the address "host" and port 80. If nothing
  // follows the address, port keeps the 0 from Zero.
  if (scanner.AnyChar()) scanner.Int(record.port);
}

void DeviceTime(std::string_view data, DvrDeviceTimeRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  ForEachLine(data, [&](std::string_view line) {
    TextScanner scanner(line);
    std::string_view weekday;
    // The weekday is read just to get past it to the clock, and is not stored. The comma operator
    // makes SkipSpaces run between date and word without affecting the condition. The date is
    // already in the record if the weekday or clock is missing, and a later line with a date
    // overwrites an earlier one.
    if (ReadDate(scanner, record.time) && (scanner.SkipSpaces(), scanner.Word(weekday))) {
      scanner.SkipSpaces();
      ReadClock(scanner, record.time);
    }
    return true;
  });
}

void EventLog(std::string_view data, DvrEventLogRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  int32_t taken = 0;
  ForEachLine(data, [&](std::string_view line) {
    if (taken >= DVR_EVENT_LOG_ENTRIES) return false;
    // The entry is taken before the line is parsed, so a line that does not fit the pattern still
    // uses one. It holds the parts read up to the first failure.
    DvrEventLogEntry& entry = record.entries[taken++];
    TextScanner s(line);
    std::string_view text;
    if (s.Int(entry.first) && s.Int(entry.second) && ReadDate(s, entry.time) && ReadClock(s, entry.time) &&
        s.Int(entry.third) && (s.SkipSpaces(), s.Rest(text))) {
      CopyTextField(entry.text, text);
    }
    return true;
  });
  // Set on each call. Without clearFirst, older entries past this count stay in the table, so
  // readers must stop at entryCount.
  record.entryCount = taken;
}

void DiskList(std::string_view data, DvrDiskListRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  // Reset even without clearFirst, while new nodes are appended after record.lastNode. The count
  // then covers the nodes of this call, not the whole list.
  record.searchCount = 0;
  int32_t disks = 0;
  HANDLE heap = GetProcessHeap();
  ForEachLine(data, [&](std::string_view line) {
    TextScanner scanner(line);
    int32_t value = 0;
    if (IntAfter(scanner, "ACTIVE=", value)) {
      record.active = value;
      return true;
    }
    if (IntAfter(scanner, "HDD=", value)) {
      // A disk beyond the table is dropped, but its line is still consumed here and does not turn
      // into a search node.
      if (disks < static_cast<int32_t>(std::size(record.disks))) record.disks[disks++] = value;
      return true;
    }
    // A line that is neither ACTIVE nor HDD becomes a node, even if nothing in it can be parsed.
    // The block must come from the process heap because the host frees it there. The zero fill
    // gives the null next pointer that ends the list, and zeros for parts not read.
    auto* node = static_cast<DvrSearchNode*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(DvrSearchNode)));
    if (node == nullptr) return false;  // the list ends with the nodes made
    std::string_view name;
    if (scanner.Word(name)) {
      CopyTextField(node->name, name);
      if (scanner.Int(node->number) && ReadDate(scanner, node->time)) ReadClock(scanner, node->time);
    }
    // Appends at the tail: the first node of an empty list becomes firstNode, and a later one is
    // linked from the old last node.
    node->previous = record.lastNode;
    if (record.lastNode != nullptr) {
      record.lastNode->next = node;
    } else {
      record.firstNode = node;
    }
    record.lastNode = node;
    ++record.searchCount;
    return true;
  });
  record.diskCount = disks;
}

void PtzLimits(std::string_view data, DvrPtzLimitsRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  // Same order as the keys passed to FirstKey below, whose index selects the pointer.
  int32_t* fields[] = {&record.panLeftLimit, &record.panRightLimit, &record.tiltUpLimit,
                       &record.tiltDownLimit, &record.zoomWideLimit, &record.zoomTeleLimit};
  ForEachLine(data, [&](std::string_view line) {
    size_t at = 0;
    int key = FirstKey(line, {"PanLLimit=", "PanRLimit=", "TiltULimit=", "TiltDLimit=", "ZoomWLimit=", "ZoomTLimit="}, &at);
    // The search starts at the key, so it finds the key's own "=". In "PanLLimit=-90" that is
    // position 9, and the number is read from position 10.
    if (key >= 0) StoreInt(line.substr(line.find('=', at) + 1), *fields[key]);
    return true;
  });
}

void PtzLocation(std::string_view data, DvrPtzLocationRecord& record) {
  Zero(record);  // whatever clearFirst says
  // An axis the answer leaves out stays at 0 from the clear above, and cannot be told from a
  // reported 0.
  int32_t* fields[] = {&record.pan, &record.tilt, &record.zoom, &record.focus};
  ForEachLine(data, [&](std::string_view line) {
    size_t at = 0;
    int key = FirstKey(line, {"Location-Pan=", "Location-Tilt=", "Location-Zoom=", "Location-Focus="}, &at);
    if (key >= 0) StoreInt(line.substr(line.find('=', at) + 1), *fields[key]);
    return true;
  });
}

// The record is neither cleared nor given a count: entries after the last preset stored keep what
// they held before the call.
void PtzPresetList(std::string_view data, DvrPtzPresetListRecord& record) {
  size_t next = 0;
  ForEachLine(data, [&](std::string_view line) {
    size_t at = line.find("Preset");
    if (at == std::string_view::npos) return true;
    TextScanner scanner(line.substr(at));
    int32_t p = 0;
    std::string_view name;
    if (!scanner.Literal("Preset.") || !scanner.Int(p)) return true;
    TextScanner fromPreset(line.substr(at));
    // The key is rebuilt from the number read, so the spelling must be the plain one:
    // "Preset.7.Name=" is taken, "Preset.07.Name=" is passed over.
    if (!TextAfter(fromPreset, "Preset." + std::to_string(p) + ".Name=", name)) return true;
    if (next >= DVR_PTZ_PRESET_LIST_ENTRIES) return false;
    // Entries are packed in order of arrival, so preset 7 may be in entry 0; the number member
    // tells which preset it is.
    record.entries[next].number = p;
    CopyTextField(record.entries[next].name, name);
    ++next;
    return true;
  });
}

void LoginInfo(std::string_view data, DvrLoginInfoRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  ForEachLine(data, [&](std::string_view line) {
    TextScanner scanner(line);
    std::string_view value;
    if (TextAfter(scanner, "Firmware-Version=", value)) {
      CopyTextField(record.firmwareVersion, value);
    } else if (TextAfter(scanner, "Product-ID-Minor=", value)) {
      // A model that is not recognised leaves deviceType as it was, which is 0 after a clear.
      if (auto type = DeviceTypeForModel(value)) record.deviceType = *type;
    } else if (TextAfter(scanner, "Stream-Format=", value)) {
      CopyTextField(record.streamFormat, value);
    }
    return true;
  });
}

void Capability(std::string_view data, DvrCapabilityRecord& record, bool clearFirst) {
  if (clearFirst) {
    Zero(record);
    // -1 marks a count the answer did not give, so that a reported 0 keeps its own meaning.
    record.videoInputNum = record.videoStreamNum = record.videoOutputNum = -1;
    record.audioInputNum = record.audioOutputNum = -1;
  }
  ForEachLine(data, [&](std::string_view line) {
    // The case numbers in the switch below are positions in this table, with the last key handled
    // by default. Inserting a key in the middle shifts the cases after it.
    static constexpr std::string_view kKeys[] = {
        "Product.Type=",      "Product.ID=",        "Video.Input.Num=", "Video.Output.Num=",
        "Video.Stream.Num=",  "Video.Format=",      "Video.Format.Default=", "Video.Resolution=",
        "Video.Quality=",     "Audio.Input.Num=",   "Audio.Output.Num="};
    size_t at = 0;
    int key = FirstKey(line, {kKeys[0], kKeys[1], kKeys[2], kKeys[3], kKeys[4], kKeys[5], kKeys[6], kKeys[7],
                              kKeys[8], kKeys[9], kKeys[10]},
                       &at);
    // The key found decides; its value is read only from the start of the line.
    if (key < 0 || !line.starts_with(kKeys[key])) return true;
    std::string_view value = line.substr(kKeys[key].size());
    std::string_view text;
    switch (key) {
      case 0: if (TextScanner(value).Rest(text)) CopyTextField(record.productType, text); break;
      case 1:
        if (TextScanner(value).Rest(text)) {
          if (auto type = DeviceTypeForModel(text)) record.deviceType = *type;
        }
        break;
      case 2: StoreInt(value, record.videoInputNum); break;
      case 3: StoreInt(value, record.videoOutputNum); break;
      case 4: StoreInt(value, record.videoStreamNum); break;
      case 5: if (TextScanner(value).Rest(text)) CopyTextField(record.videoFormat, text); break;
      case 6: if (TextScanner(value).Rest(text)) CopyTextField(record.videoFormatDefault, text); break;
      case 7: if (TextScanner(value).Rest(text)) CopyTextField(record.videoResolution, text); break;
      case 8: if (TextScanner(value).Rest(text)) CopyTextField(record.videoQuality, text); break;
      case 9: StoreInt(value, record.audioInputNum); break;
      default: StoreInt(value, record.audioOutputNum); break;
    }
    return true;
  });
}

void DdnsImage(std::string_view data, std::string_view body, DvrDdnsImageRecord& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  constexpr std::string_view kBuffer = "Image.Buffer=";
  ForEachLine(data, [&](std::string_view line) {
    TextScanner scanner(line);
    std::string_view value;
    if (TextAfter(scanner, "Cookie=", value)) {
      CopyTextField(record.cookie, value);
      return true;
    }
    // The length line has to come before the buffer line, since the copy below uses the length
    // known at that moment and then ends the reading.
    if (IntAfter(scanner, "Image.Length=", record.imageLength)) return true;
    if (!line.starts_with(kBuffer)) return true;
    // The image bytes follow the key in the answer as received; they are not
    // lines, so nothing after them is read.
    size_t start = static_cast<size_t>(line.data() - body.data()) + kBuffer.size();
    // data must be a view into body, because the offset comes from the line's address. A start
    // outside body ends the reading with no image copied.
    if (line.data() < body.data() || start > body.size()) return false;
    size_t length = record.imageLength > 0 ? static_cast<size_t>(record.imageLength) : 0;
    // The copy is bounded by the announced length, the record's buffer and the bytes received:
    // with 5000 announced and 1200 left, at most 1200 are copied. imageLength keeps the announced
    // number.
    length = std::min({length, sizeof record.image, body.size() - start});
    std::memcpy(record.image, body.data() + start, length);
    return false;
  });
}

void UserList(std::string_view data, DvrAccountConfig& record, bool clearFirst) {
  if (clearFirst) {
    // Carried over the clear, so the earlier limit stands when the answer has no max_user= line.
    int32_t maxUsers = record.maxUsers;
    Zero(record);
    record.maxUsers = maxUsers;
  }
  int32_t levelLines = 0;   // entries filled by level lines so far
  int32_t latest = 0;       // entry of the latest level line
  ForEachLine(data, [&](std::string_view line) {
    size_t at = 0;
    int key = FirstKey(line, {"max_user=", ".Level=", ".Lifetime="}, &at);
    TextScanner scanner(line);
    std::string_view name;
    std::string_view value;
    if (key == 0) {
      StoreInt(line.substr(at + 9), record.maxUsers);
    } else if (key == 1) {
      // "<user>.Level=<level>": the next entry, at most 30.
      if (levelLines >= DVR_ACCOUNT_USERS) return true;
      // "bob.Level=GUEST" gives the name "bob", then AnyChar steps over the dot and the level
      // becomes 3. The entry is used up only once the line has parsed.
      if (scanner.Until('.', name) && scanner.AnyChar() && TextAfter(scanner, "Level=", value)) {
        latest = levelLines++;
        CopyTextField(record.users[latest].userName, name);
        if (auto level = MatchName(value, kUserLevels)) record.users[latest].level = *level;
      }
    } else if (key == 2) {
      // The name is read to get past it and is not compared: the lifetime goes to the entry of the
      // latest level line, or to entry 0 if there was none.
      if (scanner.Until('.', name) && scanner.AnyChar() && TextAfter(scanner, "Lifetime=", value)) {
        if (auto lifetime = MatchName(value, kUserLifetimes)) record.users[latest].lifetime = *lifetime;
      }
    }
    return true;
  });
}

void Firmware(std::string_view data, DvrPropertiesConfig& record, bool clearFirst) {
  if (clearFirst) Zero(record);
  std::string_view value;
  // Just the first line is looked at; a version further down is not found.
  if (TextAfter(TextScanner(FirstLine(data)), "Firmware-Version=", value)) CopyTextField(record.firmwareVersion, value);
}

}  // namespace onwatch::answers
