// The table of query codes and the reads they make.
#include "live/src/config/get_device_config.h"

#include <optional>
#include <string>

#include "dvr/onwatch.h"
#include "live/src/cgi/cgi_request.h"
#include "live/src/cgi/percent_encoding.h"
#include "live/src/config/camera_order.h"
#include "live/src/config/cgi_response_parser.h"
#include "live/src/config/config_categories.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"

namespace onwatch {

namespace {

// Where a request's base URL and credentials come from.
enum class Base {
  kSession,     // the session's address, port, user and password
  kParameters,  // a DvrConnectionParams: no session needed
  kDdnsServer,  // the DDNS registration server, with the session's credentials
};

// One row describes a whole read. Codes 1, 6, 12, 20, 24 and 30 also have steps of their own in
// BuildPath or GetDeviceConfig, so changing one of those numbers means changing the code there
// too.
struct Query {
  int code;
  Base base;
  const char* path;  // appended to the base URL; see BuildPath for the codes with values
  size_t capacity;
  // The code decides how its answer is read, never the URL's text: a base
  // URL of the DDNS server or of a connection record may hold anything.
  AnswerKind answer;
};

constexpr size_t kKiB = 1024;
// The codes have gaps (9, 11 and 18), so a row's position is not its code. Rows may share an
// answer kind while asking for less: code 8 requests only DVR.Camera.* but is parsed as the DVR
// category, so its caller must still pass a full DvrDvrConfig. Code 24 likewise needs a full
// DvrCameraConfig.
constexpr Query kQueries[] = {
    {1, Base::kSession, "user/Config.cgi?action=get&category=*", 1024 * kKiB,
     AnswerKind::Config(kCategoryAll)},
    {2, Base::kSession, "user/Config.cgi?action=get&category=General.*", kKiB,
     AnswerKind::Config(kCategoryGeneral)},
    {3, Base::kSession, "user/Config.cgi?action=get&category=Network.*", 4 * kKiB,
     AnswerKind::Config(kCategoryNetwork)},
    {4, Base::kSession, "user/Config.cgi?action=get&category=Notification.*", kKiB,
     AnswerKind::Config(kCategoryNotification)},
    {5, Base::kSession, "user/Config.cgi?action=get&category=Video.*", kKiB,
     AnswerKind::Config(kCategoryVideo)},
    {6, Base::kSession, "user/Config.cgi?action=get&category=Camera.*", 8 * kKiB,
     AnswerKind::Config(kCategoryCamera)},
    {7, Base::kSession, "user/Config.cgi?action=get&category=DVR.*", 30 * kKiB,
     AnswerKind::Config(kCategoryDvr)},
    {8, Base::kSession, "user/Config.cgi?action=get&category=DVR.Camera.*", 6 * kKiB,
     AnswerKind::Config(kCategoryDvr)},
    {10, Base::kSession, "guest/UserInfo.cgi?action=get", 10 * kKiB,
     AnswerKind::Cgi(kCgiUserInfo, kActionGet)},
    {12, Base::kSession, "supervisor/PwdGrp.cgi?action=get&param=max_user", 10 * kKiB,
     AnswerKind::Cgi(kCgiPwdGrp)},
    {13, Base::kSession, "supervisor/Firmware.cgi?action=get&information=version", kKiB,
     AnswerKind::Cgi(kCgiFirmware)},
    {14, Base::kSession, "supervisor/Time.cgi?action=get", kKiB,
     AnswerKind::Cgi(kCgiTime)},
    {15, Base::kSession, "supervisor/Log.cgi?action=query&type=event_log&command=latest&log_num=18&log_type=ALL", 4 * kKiB,
     AnswerKind::Cgi(kCgiLog)},
    {16, Base::kSession, "supervisor/Log.cgi?action=query&type=event_log&command=backward&log_num=18&log_type=ALL", 4 * kKiB,
     AnswerKind::Cgi(kCgiLog)},
    {17, Base::kSession, "supervisor/Log.cgi?action=query&type=event_log&command=forward&log_num=18&log_type=ALL", 4 * kKiB,
     AnswerKind::Cgi(kCgiLog)},
    {19, Base::kParameters, "supervisor/NetworkBk.cgi?action=query&type=hdd", kKiB,
     AnswerKind::Cgi(kCgiNetworkBk)},
    {20, Base::kParameters, "supervisor/NetworkBk.cgi?action=query&type=search_list", 1024 * kKiB,
     AnswerKind::Cgi(kCgiNetworkBk)},
    {21, Base::kSession, "user/PTZ.cgi?action=query&info=ptz_limit", kKiB,
     AnswerKind::Cgi(kCgiPtz, kActionNone, kPtzLimits)},
    {22, Base::kSession, "user/PTZ.cgi?action=query&info=location", kKiB,
     AnswerKind::Cgi(kCgiPtz, kActionNone, kPtzLocation)},
    {23, Base::kSession, "user/PTZ.cgi?action=query&info=preset_list", 4 * kKiB,
     AnswerKind::Cgi(kCgiPtz, kActionNone, kPtzPresetList)},
    {24, Base::kSession, "user/Config.cgi?action=get&category=Camera.Cruise.Seq", kKiB,
     AnswerKind::Config(kCategoryCamera)},
    {25, Base::kParameters, "guest/Login.cgi?", 2 * kKiB,
     AnswerKind::Cgi(kCgiLogin)},
    {26, Base::kSession, "user/Config.cgi?action=get&protocol=static&category=Network.*", 4 * kKiB,
     AnswerKind::Config(kCategoryNetwork)},
    {27, Base::kSession, "user/Config.cgi?action=get&category=Network.SNTP.*", kKiB,
     AnswerKind::Config(kCategorySntp)},
    {28, Base::kSession, "guest/UserInfo.cgi?action=checkip", kKiB,
     AnswerKind::Cgi(kCgiUserInfo, kActionCheckIp)},
    {29, Base::kDdnsServer, "ddns_authenticate_img_final.php?", 10 * kKiB,
     AnswerKind::Cgi(kCgiDdnsImage)},
    {30, Base::kParameters, "nobody/Machine.cgi?action=get_capability", kKiB,
     AnswerKind::Cgi(kCgiMachine)},
};

// These must equal the codes of their rows in kQueries; they select the extra steps of those
// reads.
constexpr int kCodeUsers = 12;
constexpr int kCodeSearchList = 20;
constexpr int kCodeCruiseAnchors = 24;
constexpr int kCodeCapability = 30;
constexpr const char* kUserListPath = "supervisor/PwdGrp.cgi?action=list";

// Returns nullptr for a code without a row, such as 9, which GetDeviceConfig turns into 0 before
// any request is made.
const Query* FindQuery(int code) {
  for (const Query& query : kQueries) {
    if (query.code == code) return &query;
  }
  return nullptr;
}

struct Target {
  std::string baseUrl;
  std::string credentials;
  // Stays 0 for reads made from connection parameters, since only a session knows its device type.
  unsigned deviceType = 0;
};

// Resolves where the request goes and with which credentials. Nothing is returned for missing or
// unterminated parameters, an unknown session, or an empty DDNS base. For session reads the
// parameters are not looked at here.
std::optional<Target> TargetOf(const LibraryState& state, const Query& query, int session, const void* parameters) {
  if (query.base == Base::kParameters) {
    const auto* params = static_cast<const DvrConnectionParams*>(parameters);
    // The null test must come first, and all four fields must pass IsTerminated before FieldText
    // reads them as text.
    if (params == nullptr || !IsTerminated(params->userName) || !IsTerminated(params->password) ||
        !IsTerminated(params->address) || !IsTerminated(params->port)) {
      return std::nullopt;
    }
    return Target{DeviceBaseUrl(FieldText(params->address), FieldText(params->port)),
                  Credentials(FieldText(params->userName), FieldText(params->password))};
  }
  // The shared pointer keeps the session alive while its address is copied out. It is released on
  // return, so this reference does not span the network request.
  std::shared_ptr<Session> found = state.sessions.Find(session);
  if (!found) return std::nullopt;
  SessionAddress address = found->Address();
  Target target{DeviceBaseUrl(address.address, address.port), Credentials(address.userName, address.password),
                address.deviceType};
  if (query.base == Base::kDdnsServer) {
    // Only the base URL is replaced; the credentials taken from the session above stay in use.
    target.baseUrl = state.ddns.Base();
    if (target.baseUrl.empty()) return std::nullopt;  // DDNS requests are off
  }
  return target;
}

// The path with its values; nothing when the code's values are missing.
std::optional<std::string> BuildPath(const Query& query, const void* parameters) {
  std::string path = query.path;
  if (query.code == kCodeSearchList) {
    // There is no null test because this code's row uses Base::kParameters, so TargetOf has
    // already refused a null pointer. TargetOf must therefore run before BuildPath.
    const auto* params = static_cast<const DvrConnectionParams*>(parameters);
    if (!IsTerminated(params->command)) return std::nullopt;
    path += "&command=";
    // The command is free text: an unencoded & or = in it would be read as a further query
    // parameter. The numbers appended next need no encoding.
    AppendPercentEncoded(path, FieldText(params->command));
    path += "&hdd_num=" + std::to_string(params->diskNumber) + "&list_num=" + std::to_string(params->listNumber) +
            "&list_type=ALL";
  } else if (query.code == kCodeCruiseAnchors) {
    if (parameters == nullptr) return std::nullopt;
    // The row's path ends in "Camera.Cruise.Seq", so a value of 3 gives
    // "Camera.Cruise.Seq3.AnchorNo".
    path += std::to_string(*static_cast<const int*>(parameters)) + ".AnchorNo";
  }
  return path;
}

}  // namespace

// Everything that can be refused locally is checked first, then the request is sent, its answer
// parsed into record, and the special codes finished. A return of 0 does not mean record is
// unchanged, since a later step can fail after an earlier one has filled it.
int GetDeviceConfig(LibraryState& state, int sessionArgument, unsigned int codeArgument, void* parameters,
                    void* record) {
  // Masking keeps the low byte, so session 0x105 means session 5 and code 257 means code 1.
  const int session = sessionArgument & 0xFF;
  const int code = static_cast<int>(codeArgument & 0xFF);
  const Query* query = FindQuery(code);
  if (query == nullptr || record == nullptr) return 0;
  std::optional<Target> target = TargetOf(state, *query, session, parameters);
  if (!target) return 0;
  std::optional<std::string> path = BuildPath(*query, parameters);
  if (!path) return 0;

  const Engine engine = state.CurrentEngine();
  const std::string url = target->baseUrl + *path;
  // Code 24 asks for the anchors of a single cruise. Clearing first would wipe the rest of the
  // camera record the caller already holds.
  const bool clearFirst = code != kCodeCruiseAnchors;
  CgiExchange exchange(query->capacity);
  int answered = exchange.Request(engine, session, target->credentials, url);
  // The capability query hands the engine's own result to the caller, while the other codes reduce
  // a failure to 0.
  if (answered != 1) return code == kCodeCapability ? answered : 0;

  CgiResponseParser parser;
  int parsed = parser.ParseAnswer(query->answer, exchange.body(), record, clearFirst);
  // Stands before the test of parsed, so this code returns 1 once the device has answered,
  // whatever the parser made of the body. Its caller cannot tell a parse failure from the result.
  if (code == kCodeCapability) return answered;
  if (parsed < 1) return 0;

  if (code == kCodeUsers) {
    // The second step reads the users themselves into the same record.
    const std::string listUrl = target->baseUrl + kUserListPath;
    // The exchange is reused, with the capacity of the code 12 row, which must therefore be large
    // enough for the user list as well. The first answer has been parsed by now.
    if (exchange.Request(engine, session, target->credentials, listUrl) != 1) return 0;
    // clearFirst is false here because the record already holds what the max_user answer filled
    // in, and clearing would lose it.
    if (parser.ParseAnswer(AnswerKind::Cgi(kCgiPwdGrp), exchange.body(), record, false) < 1) return 0;
  }

  // Codes 1 and 6 are the reads that request the full set of camera keys. Code 24 also fills a
  // camera record but only one cruise of it, so it is not reordered. The step needs the parsed
  // values and so comes last.
  if ((code == 1 || code == 6) && device_types::IsPlainCamera(target->deviceType)) {
    // For code 1 the camera record is nested in the whole configuration; for code 6 record is the
    // camera record itself. The reference makes the reordering happen in place in the caller's
    // memory.
    DvrCameraConfig& camera =
        code == 1 ? static_cast<DvrConfigAllRecord*>(record)->camera : *static_cast<DvrCameraConfig*>(record);
    OrderCameraPresetsAndCruises(camera);
  }
  return 1;
}

}  // namespace onwatch
