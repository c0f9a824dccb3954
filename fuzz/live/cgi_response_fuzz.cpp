// A device answer of arbitrary bytes (up to the largest answer a request
// takes, 1 MiB) to any request the library makes, into a host record that is
// either zeroed or left holding whatever the host had in it (as the anchor
// list read, query code 24, reads into a record without clearing it). The
// record parser must leave every text it writes terminated, keep its counts
// and cursors inside their tables, and write nothing outside the record.
//
// Input: byte 0 picks the request URL (and so the record parser); byte 1 bit 0
// clears the record first, bit 1 fills it beforehand with the 4-byte pattern
// of bytes 2..5 (otherwise zeroes); the rest is the answer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "fuzz/live/record_checks.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/config/cgi_response_parser.h"

namespace {

using namespace onwatch::fuzzing;

enum class Record {
  kAll, kGeneral, kNetwork, kSntp, kNone, kMisc, kChannel, kDvr, kVideo, kProperties, kCameraSystem, kCamera,
  kDaylight, kAccount, kOnlineUsers, kClientAddress, kEventLog, kDiskList, kPtzPresets, kLoginInfo, kCapability,
  kDdnsImage,
};

struct Request {
  const char* path;
  Record record;
};

const Request kRequests[] = {
    {"user/Config.cgi?action=get&category=*", Record::kAll},
    {"user/Config.cgi?action=get&category=General.*", Record::kGeneral},
    {"user/Config.cgi?action=get&category=Network.*", Record::kNetwork},
    {"user/Config.cgi?action=get&category=Network.SNTP.*", Record::kSntp},
    {"user/Config.cgi?action=get&category=Notification.*", Record::kNone},
    {"user/Config.cgi?action=get&category=DVR.Misc.*", Record::kMisc},
    {"user/Config.cgi?action=get&category=DVR.Display.*", Record::kNone},
    {"user/Config.cgi?action=get&category=DVR.Camera.CH3.*", Record::kChannel},
    {"user/Config.cgi?action=get&category=DVR.*", Record::kDvr},
    {"user/Config.cgi?action=get&category=Video.*", Record::kVideo},
    {"user/Config.cgi?action=get&category=Audio.*", Record::kNone},
    {"user/Config.cgi?action=get&category=Properties.*", Record::kProperties},
    {"user/Config.cgi?action=get&category=Camera.System.*", Record::kCameraSystem},
    {"user/Config.cgi?action=get&category=Camera.*", Record::kCamera},
    {"user/Config.cgi?action=get&category=Camera.Cruise.Seq2.AnchorNo", Record::kCamera},
    {"user/Config.cgi?action=get&category=Misc.DaylightSaving.*", Record::kDaylight},
    {"supervisor/PwdGrp.cgi?action=list", Record::kAccount},
    {"guest/UserInfo.cgi?action=get", Record::kOnlineUsers},
    {"guest/UserInfo.cgi?action=checkip", Record::kClientAddress},
    {"supervisor/Firmware.cgi?action=get&information=version", Record::kProperties},
    {"supervisor/Time.cgi?action=get", Record::kNone},
    {"supervisor/NetworkBk.cgi?action=query&type=hdd", Record::kDiskList},
    {"user/PTZ.cgi?action=query&info=ptz_limit", Record::kNone},
    {"user/PTZ.cgi?action=query&info=location", Record::kNone},
    {"user/PTZ.cgi?action=query&info=preset_list", Record::kPtzPresets},
    {"guest/Login.cgi?", Record::kLoginInfo},
    {"supervisor/Log.cgi?action=query&type=event_log", Record::kEventLog},
    {"nobody/Machine.cgi?action=get_capability", Record::kCapability},
    {"ddns_authenticate_img_final.php?", Record::kDdnsImage},
    {"user/Serial.cgi?action=write", Record::kNone},
};
constexpr size_t kRequestCount = sizeof kRequests / sizeof kRequests[0];

// Large enough for every record; aligned for all of them.
union AnyRecord {
  DvrConfigAllRecord all;
  DvrDdnsImageRecord ddns;
  DvrDiskListRecord disks;
};

TextFields TextsOf(Record record) {
  TextFields texts;
  switch (record) {
    case Record::kAll: AllTexts(texts, 0); break;
    case Record::kGeneral: GeneralTexts(texts, 0); break;
    case Record::kNetwork: NetworkTexts(texts, 0); break;
    case Record::kSntp: SntpTexts(texts, 0); break;
    case Record::kMisc: MiscTexts(texts, 0); break;
    case Record::kChannel: ChannelTexts(texts, 0); break;
    case Record::kDvr: DvrTexts(texts, 0); break;
    case Record::kVideo: VideoTexts(texts, 0); break;
    case Record::kProperties: PropertiesTexts(texts, 0); break;
    case Record::kCameraSystem: CameraSystemTexts(texts, 0); break;
    case Record::kCamera: CameraTexts(texts, 0); break;
    case Record::kDaylight: DaylightTexts(texts, 0); break;
    case Record::kAccount: AccountTexts(texts, 0); break;
    case Record::kOnlineUsers: OnlineUsersTexts(texts, 0); break;
    case Record::kClientAddress: texts.push_back({0, sizeof(DvrClientAddressRecord::address)}); break;
    case Record::kEventLog: EventLogTexts(texts, 0); break;
    case Record::kPtzPresets: PtzPresetListTexts(texts, 0); break;
    case Record::kLoginInfo: LoginInfoTexts(texts, 0); break;
    case Record::kCapability: CapabilityTexts(texts, 0); break;
    case Record::kDdnsImage: texts.push_back({0, sizeof(DvrDdnsImageRecord::cookie)}); break;
    case Record::kDiskList:
    case Record::kNone: break;
  }
  return texts;
}

void CheckRecord(Record record, const AnyRecord& before, const AnyRecord& after) {
  CheckTexts(reinterpret_cast<const uint8_t*>(&before), reinterpret_cast<const uint8_t*>(&after), TextsOf(record));
  switch (record) {
    case Record::kAll:
      CheckAccount(before.all.account, after.all.account);
      CheckCamera(before.all.camera, after.all.camera);
      break;
    case Record::kCamera:
      CheckCamera(reinterpret_cast<const DvrCameraConfig&>(before), reinterpret_cast<const DvrCameraConfig&>(after));
      break;
    case Record::kEventLog:
      CheckEventLog(reinterpret_cast<const DvrEventLogRecord&>(before), reinterpret_cast<const DvrEventLogRecord&>(after));
      break;
    case Record::kDiskList: CheckDiskList(before.disks, after.disks); break;
    default: break;
  }
}

void FreeSearchList(DvrDiskListRecord& disks) {
  for (DvrSearchNode* node = disks.firstNode; node != nullptr;) {
    DvrSearchNode* next = node->next;
    HeapFree(GetProcessHeap(), 0, node);
    node = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const Request& request = kRequests[data[0] % kRequestCount];
  const bool clearFirst = data[1] & 1;
  std::string_view body(reinterpret_cast<const char*>(data + 6), size - 6);

  static AnyRecord record;
  static AnyRecord before;
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  if (data[1] & 2) {
    for (size_t k = 0; k < sizeof record; ++k) bytes[k] = data[2 + k % 4];
  } else {
    std::memset(&record, 0, sizeof record);
  }
  if (request.record == Record::kDiskList) {
    // The search list of a host's record is the host's: a read starts a new one.
    record.disks.firstNode = record.disks.lastNode = nullptr;
    record.disks.searchCount = 0;
  }
  before = record;

  const std::string base =
      request.record == Record::kDdnsImage ? "http://ddns.example/" : "http://10.0.0.1:80/cgi-bin/";
  onwatch::CgiResponseParser parser;
  parser.ParseResponse(base + request.path, body, &record, clearFirst);
  CheckRecord(request.record, before, record);
  if (request.record == Record::kDiskList) FreeSearchList(record.disks);

  char line[16];
  onwatch::ParseStatusLine(body, line);
  return 0;
}
