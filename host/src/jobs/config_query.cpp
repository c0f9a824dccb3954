// The query codes and their reads.
#include "host/src/jobs/config_query.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/src/core/host_error.h"
#include "host/src/jobs/config_records.h"

namespace dvrview {

namespace {

// Room for the record of any code, zero-filled before each read.
union AnyRecord {
  // The members share one address, so the query code alone tells which of them holds the answer.
  // Describe has to read the member that matches the code passed to GetDeviceConfig; a new code
  // with its own record needs a member here, or the buffer may be too small for it.
  DvrConfigAllRecord all;
  DvrGeneralConfig general;
  DvrNetworkConfig network;
  DvrNotificationConfig notification;
  DvrVideoConfig video;
  DvrCameraConfig camera;
  DvrDvrConfig dvr;
  DvrOnlineUsersRecord onlineUsers;
  DvrAccountConfig account;
  DvrPropertiesConfig properties;
  DvrDeviceTimeRecord time;
  DvrEventLogRecord eventLog;
  DvrDiskListRecord diskList;
  DvrPtzLimitsRecord ptzLimits;
  DvrPtzLocationRecord ptzLocation;
  DvrPtzPresetListRecord ptzPresets;
  DvrLoginInfoRecord loginInfo;
  DvrSntpConfig sntp;
  DvrClientAddressRecord clientAddress;
  DvrDdnsImageRecord ddnsImage;
  DvrCapabilityRecord capability;
};

// Packs the login into the fixed-size text fields the library takes, the port as decimal text.
// snprintf limits each text to its field and terminates it, so longer text is cut.
DvrConnectionParams ConnectionParams(const DeviceLogin& login) {
  DvrConnectionParams params{};
  std::snprintf(params.userName, sizeof params.userName, "%s", login.user.c_str());
  std::snprintf(params.password, sizeof params.password, "%s", login.password.c_str());
  std::snprintf(params.address, sizeof params.address, "%s", login.device.host.c_str());
  std::snprintf(params.port, sizeof params.port, "%d", login.device.port);
  // The same command goes out for each code that NeedsConnectionParams names.
  std::snprintf(params.command, sizeof params.command, "%s", "latest");
  return params;
}

// For these four codes ReadConfig passes a DvrConnectionParams and insists on a login in the
// context. The cruise code passes a sequence number instead, and the remaining codes pass a null
// pointer.
bool NeedsConnectionParams(unsigned code) {
  return code == ONWATCH_QUERY_DISKS || code == ONWATCH_QUERY_SEARCH_LIST || code == ONWATCH_QUERY_LOGIN_INFO ||
         code == ONWATCH_QUERY_CAPABILITY;
}

// Picks the union member that belongs to code and hands it to the matching function of
// config_records. It is called only after a successful read. Several codes share a record type and
// therefore a case.
void Describe(unsigned code, const AnyRecord& r, const QueryContext& context, Fields& out) {
  switch (code) {
    case ONWATCH_QUERY_ALL:
      // The summary flag matters for this code only; the other cases ignore it.
      if (context.summary) {
        SummariseAll(r.all, context.channels, out);
      } else {
        DescribeGeneral(r.all.general, out);
        DescribeNetwork(r.all.network, out);
        DescribeVideo(r.all.video, out);
        DescribeNotification(r.all.notification, out);
        // Audio has no describing function of its own, so its single value is written here with
        // the full key.
        out.Number("audio.activeChannel", r.all.audio.activeChannel);
        DescribeAccount(r.all.account, out);
        DescribeDvr(r.all.dvr, context.channels, out);
        DescribeProperties(r.all.properties, out);
        DescribeCamera(r.all.camera, out);
      }
      break;
    case ONWATCH_QUERY_GENERAL: DescribeGeneral(r.general, out, ""); break;
    case ONWATCH_QUERY_NETWORK:
    case ONWATCH_QUERY_STATIC_NETWORK: DescribeNetwork(r.network, out, ""); break;
    case ONWATCH_QUERY_NOTIFICATION: DescribeNotification(r.notification, out, ""); break;
    case ONWATCH_QUERY_VIDEO: DescribeVideo(r.video, out, ""); break;
    case ONWATCH_QUERY_CAMERA: DescribeCamera(r.camera, out, ""); break;
    case ONWATCH_QUERY_DVR:
    case ONWATCH_QUERY_DVR_CAMERAS: DescribeDvr(r.dvr, context.channels, out, ""); break;
    case ONWATCH_QUERY_ONLINE_USERS: DescribeOnlineUsers(r.onlineUsers, out); break;
    case ONWATCH_QUERY_USERS: DescribeAccount(r.account, out, ""); break;
    case ONWATCH_QUERY_FIRMWARE: DescribeProperties(r.properties, out, ""); break;
    case ONWATCH_QUERY_TIME: DescribeDeviceTime(r.time, out); break;
    case ONWATCH_QUERY_LOG_LATEST:
    case ONWATCH_QUERY_LOG_BACKWARD:
    case ONWATCH_QUERY_LOG_FORWARD: DescribeEventLog(r.eventLog, out); break;
    case ONWATCH_QUERY_DISKS:
    case ONWATCH_QUERY_SEARCH_LIST: DescribeDiskList(r.diskList, out); break;
    case ONWATCH_QUERY_PTZ_LIMITS: DescribePtzLimits(r.ptzLimits, out); break;
    case ONWATCH_QUERY_PTZ_LOCATION: DescribePtzLocation(r.ptzLocation, out); break;
    case ONWATCH_QUERY_PTZ_PRESETS: DescribePtzPresets(r.ptzPresets, out); break;
    // The answer arrives in a camera record, of which one sequence is listed. It is the same
    // context.sequence that ReadConfig sent as the parameter.
    case ONWATCH_QUERY_CRUISE_ANCHORS: DescribeCruise(r.camera, context.sequence, out); break;
    case ONWATCH_QUERY_LOGIN_INFO: DescribeLoginInfo(r.loginInfo, out); break;
    case ONWATCH_QUERY_SNTP: DescribeSntp(r.sntp, out, ""); break;
    case ONWATCH_QUERY_CLIENT_ADDRESS: DescribeClientAddress(r.clientAddress, out); break;
    case ONWATCH_QUERY_DDNS_IMAGE: DescribeDdnsImage(r.ddnsImage, out); break;
    case ONWATCH_QUERY_CAPABILITY: DescribeCapability(r.capability, out); break;
    // ReadConfig has already refused codes that are not in QueryCodeNames. A code added to that
    // table but not to this switch would end here and give an empty result without an error.
    default: break;
  }
}

// The search nodes of a disk list answer are the host's to free.
void FreeSearchNodes(const PlatformApi& platform, DvrDiskListRecord& list) {
  // Walks the list from firstNode to the null next pointer. The zero-filled record has a null
  // firstNode, so a read that delivered no nodes frees nothing.
  DvrSearchNode* node = list.firstNode;
  while (node != nullptr) {
    // The successor has to be fetched first, since the node's memory is gone after HeapFree.
    DvrSearchNode* next = node->next;
    // The nodes go back to the process heap of the platform module, not to this program's free or
    // delete.
    platform.HeapFree(platform.GetProcessHeap(), 0, node);
    node = next;
  }
  // Clearing both ends keeps the record from pointing at freed nodes, so a second call would find
  // an empty list.
  list.firstNode = list.lastNode = nullptr;
}

}  // namespace

// This table decides which codes exist: FindQueryCode searches it, and ReadConfig refuses what is
// not found there. It is built on the first call and lives until the program ends, so the returned
// reference stays valid.
const std::vector<QueryCodeName>& QueryCodeNames() {
  static const std::vector<QueryCodeName> names = {
      {ONWATCH_QUERY_ALL, "all", "everything the device reports"},
      {ONWATCH_QUERY_GENERAL, "general", "title and language"},
      {ONWATCH_QUERY_NETWORK, "network", "addresses, DNS, mail, FTP, time server, UPnP, filter"},
      {ONWATCH_QUERY_NOTIFICATION, "notification", "alarm and motion notification"},
      {ONWATCH_QUERY_VIDEO, "video", "picture settings of a camera"},
      {ONWATCH_QUERY_CAMERA, "camera", "a camera's system, image, presets and cruise"},
      {ONWATCH_QUERY_DVR, "dvr", "a DVR's settings and channels"},
      {ONWATCH_QUERY_DVR_CAMERAS, "dvr-cameras", "a DVR's channel titles and cameras"},
      {ONWATCH_QUERY_ONLINE_USERS, "online-users", "who is connected"},
      {ONWATCH_QUERY_USERS, "users", "user accounts"},
      {ONWATCH_QUERY_FIRMWARE, "firmware", "firmware versions"},
      {ONWATCH_QUERY_TIME, "time", "the device clock"},
      {ONWATCH_QUERY_LOG_LATEST, "log-latest", "the newest event log entries"},
      {ONWATCH_QUERY_LOG_BACKWARD, "log-backward", "older event log entries"},
      {ONWATCH_QUERY_LOG_FORWARD, "log-forward", "newer event log entries"},
      {ONWATCH_QUERY_DISKS, "disks", "the device's disks"},
      {ONWATCH_QUERY_SEARCH_LIST, "search-list", "recordings on the device's disk"},
      {ONWATCH_QUERY_PTZ_LIMITS, "ptz-limits", "pan, tilt and zoom limits"},
      {ONWATCH_QUERY_PTZ_LOCATION, "ptz-location", "where the camera points"},
      {ONWATCH_QUERY_PTZ_PRESETS, "ptz-presets", "the camera's presets"},
      {ONWATCH_QUERY_CRUISE_ANCHORS, "cruise", "the anchors of a cruise sequence"},
      {ONWATCH_QUERY_LOGIN_INFO, "login-info", "firmware, stream format and type before login"},
      {ONWATCH_QUERY_STATIC_NETWORK, "static-network", "the fixed network settings"},
      {ONWATCH_QUERY_SNTP, "sntp", "the time server"},
      {ONWATCH_QUERY_CLIENT_ADDRESS, "client-address", "this viewer's address as the device sees it"},
      {ONWATCH_QUERY_DDNS_IMAGE, "ddns-image", "the DDNS registration picture"},
      {ONWATCH_QUERY_CAPABILITY, "capability", "inputs, streams and formats"},
  };
  return names;
}

// Tries the text as a name and as a number against each table entry. A number counts only if it
// takes up the whole text: "1" gives code 1, while "1x" stops parsing at the x and matches
// nothing. Empty text, a sign, an overflowing number and a number missing from the table all end
// in nullopt.
std::optional<unsigned> FindQueryCode(std::string_view text) {
  unsigned number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  for (const QueryCodeName& name : QueryCodeNames()) {
    if (text == name.name) return name.code;
    if (error == std::errc() && end == text.data() + text.size() && number == name.code) return name.code;
  }
  return std::nullopt;
}

// Checks the code, chooses the parameter it needs, lets the live library fill a zeroed record and
// turns that into fields. An unknown code or a missing login throws before the device is asked.
Fields ReadConfig(Host& host, int session, unsigned code, const QueryContext& context) {
  // Goes through the text form so that the same table lookup serves numbers here and names typed
  // by a person.
  if (!FindQueryCode(std::to_string(code))) throw HostError("there is no query code " + std::to_string(code));
  // The union is as large as its largest record, so it is kept on the heap instead of the stack.
  auto record = std::make_unique<AnyRecord>();
  // Whatever an answer leaves unset then reads as zero or as empty text, and the list pointers of
  // a disk record start out null.
  std::memset(record.get(), 0, sizeof *record);
  DvrConnectionParams params{};
  // The library takes a plain void pointer, so it gets the address of a local copy and not of the
  // const context.
  int sequence = context.sequence;
  void* parameters = nullptr;
  if (NeedsConnectionParams(code)) {
    if (context.login == nullptr) throw HostError("query code " + std::to_string(code) + " needs the login");
    params = ConnectionParams(*context.login);
    parameters = &params;
  } else if (code == ONWATCH_QUERY_CRUISE_ANCHORS) {
    parameters = &sequence;
  }
  const int result = host.modules().onwatch.GetDeviceConfig(session, code, parameters, record.get());
  std::memset(params.password, 0, sizeof params.password);
  Fields fields;
  // Only these two codes fill diskList. For another code the same bytes belong to a different
  // record and must not be followed as node pointers.
  const bool listed = code == ONWATCH_QUERY_DISKS || code == ONWATCH_QUERY_SEARCH_LIST;
  // Describing comes before freeing because DescribeDiskList walks the search nodes.
  if (result == 1) Describe(code, *record, context, fields);
  // Runs before the result is checked below, so nodes attached by a read that then failed are
  // released too.
  if (listed) FreeSearchNodes(host.modules().platform, record->diskList);
  if (result != 1) {
    throw HostError("the device did not answer query code " + std::to_string(code) + " (or refused it)");
  }
  return fields;
}

}  // namespace dvrview
