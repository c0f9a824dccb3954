// A device answer of arbitrary bytes to any request the library makes: the
// first byte picks the request URL (and so the record parser), the second
// whether the record is cleared first; the rest is the answer.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/config/cgi_response_parser.h"

namespace {

const char* const kPaths[] = {
    "user/Config.cgi?action=get&category=*",
    "user/Config.cgi?action=get&category=General.*",
    "user/Config.cgi?action=get&category=Network.*",
    "user/Config.cgi?action=get&category=Network.SNTP.*",
    "user/Config.cgi?action=get&category=Notification.*",
    "user/Config.cgi?action=get&category=DVR.Misc.*",
    "user/Config.cgi?action=get&category=DVR.Display.*",
    "user/Config.cgi?action=get&category=DVR.Camera.CH3.*",
    "user/Config.cgi?action=get&category=DVR.*",
    "user/Config.cgi?action=get&category=Video.*",
    "user/Config.cgi?action=get&category=Audio.*",
    "user/Config.cgi?action=get&category=Properties.*",
    "user/Config.cgi?action=get&category=Camera.System.*",
    "user/Config.cgi?action=get&category=Camera.*",
    "user/Config.cgi?action=get&category=Misc.DaylightSaving.*",
    "supervisor/PwdGrp.cgi?action=list",
    "guest/UserInfo.cgi?action=get",
    "guest/UserInfo.cgi?action=checkip",
    "supervisor/Firmware.cgi?action=get&information=version",
    "supervisor/Time.cgi?action=get",
    "supervisor/NetworkBk.cgi?action=query&type=hdd",
    "user/PTZ.cgi?action=query&info=ptz_limit",
    "user/PTZ.cgi?action=query&info=location",
    "user/PTZ.cgi?action=query&info=preset_list",
    "guest/Login.cgi?",
    "supervisor/Log.cgi?action=query&type=event_log",
    "nobody/Machine.cgi?action=get_capability",
    "ddns_authenticate_img_final.php?",
    "user/Serial.cgi?action=write",
};
constexpr size_t kPathCount = sizeof kPaths / sizeof kPaths[0];

// Large enough for every record; aligned for all of them.
union AnyRecord {
  DvrConfigAllRecord all;
  DvrDdnsImageRecord ddns;
  DvrDiskListRecord disks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t which = data[0] % kPathCount;
  const bool clearFirst = data[1] & 1;
  std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
  static AnyRecord record;
  std::memset(&record, 0, sizeof record);
  std::string url = which == kPathCount - 2 ? std::string("http://ddns.example/") + kPaths[which]
                                            : std::string("http://10.0.0.1:80/cgi-bin/") + kPaths[which];
  onwatch::CgiResponseParser parser;
  parser.ParseResponse(url, body, &record, clearFirst);
  if (std::strstr(kPaths[which], "NetworkBk.cgi") != nullptr) {
    for (DvrSearchNode* node = record.disks.firstNode; node != nullptr;) {
      DvrSearchNode* next = node->next;
      HeapFree(GetProcessHeap(), 0, node);
      node = next;
    }
  }
  char line[16];
  onwatch::ParseStatusLine(body, line);
  return 0;
}
