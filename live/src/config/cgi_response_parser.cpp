// The dispatch of a device answer to the record parser its request URL names.
#include "live/src/config/cgi_response_parser.h"

#include "common/ascii.h"
#include "live/src/cgi/answer_framing.h"
#include "live/src/cgi/url_parts.h"
#include "live/src/config/config_categories.h"
#include "live/src/config/named_values.h"
#include "live/src/config/state_answers.h"

namespace onwatch {

namespace {

using Name = CgiResponseParser::Name;

// Turns a device answer into a filled record, with the request URL deciding which parser runs.
// KindOfUrl reduces the URL to an AnswerKind by means of these name tables, and ParseAnswer passes
// it on: Config.cgi answers go line by line through the key table of their category, the others to
// one function per CGI. Both branches check the framing first and return its result, so a record
// is touched only for an accepted answer with data lines. The PTZ query kind travels in a member,
// set just before the branch that reads it.
constexpr Name kCgiNames[] = {
    {kCgiConfig, "Config.cgi"},       {kCgiPwdGrp, "PwdGrp.cgi"},   {kCgiParam, "param.cgi"},
    {kCgiIpcam, "ipcam.cgi"},         {kCgiUserInfo, "UserInfo.cgi"}, {kCgiSerial, "Serial.cgi"},
    {kCgiFirmware, "Firmware.cgi"},   {kCgiSystem, "System.cgi"},   {kCgiTime, "Time.cgi"},
    {kCgiNetworkBk, "NetworkBk.cgi"}, {kCgiFactory, "Factory.cgi"}, {kCgiPtz, "PTZ.cgi"},
    {kCgiPreset, "Preset.cgi"},       {kCgiCruise, "Cruise.cgi"},   {kCgiLogin, "Login.cgi"},
    {kCgiLog, "Log.cgi"},             {kCgiImage, "Image.cgi"},     {kCgiMachine, "Machine.cgi"},
    {kCgiDdnsImage, "ddns_authenticate_img_final.php"},
};

// Tested in this order: the first name the CGI name contains decides
// ("param.cgi" before "ipcam.cgi" would not matter, but this is the order).
constexpr int kCgiTestOrder[] = {kCgiPwdGrp,    kCgiIpcam,   kCgiParam,  kCgiUserInfo, kCgiSerial, kCgiFirmware,
                                 kCgiSystem,    kCgiTime,    kCgiNetworkBk, kCgiFactory, kCgiPtz,  kCgiPreset,
                                 kCgiCruise,    kCgiLogin,   kCgiLog,    kCgiImage,    kCgiMachine};

// ActionOf tries these in the order written and takes the first name contained in the value, so
// order matters here.
constexpr Name kActionNames[] = {{0, "none"}, {1, "add"},   {2, "get"},   {3, "set"},   {4, "update"},
                                 {5, "list"}, {6, "del"},   {7, "write"}, {8, "query"}, {9, "checkip"}};

// Order has no effect here, since entries are looked up by kind; kCategoryTestOrder decides which
// name is tried first.
constexpr Name kCategoryNames[] = {
    {kCategoryGeneral, "General"},          {kCategoryNetwork, "Network"},
    {kCategorySntp, "Network.SNTP"},        {kCategoryNotification, "Notification"},
    {kCategoryDvrMisc, "DVR.Misc"},         {kCategoryDvrDisplay, "DVR.Display"},
    {kCategoryDvrChannel, "DVR.Camera.CH"}, {kCategoryDvr, "DVR"},
    {kCategoryVideo, "Video"},              {kCategoryAudio, "Audio"},
    {kCategoryProperties, "Properties"},    {kCategoryCameraSystem, "Camera.System"},
    {kCategoryCamera, "Camera"},            {kCategoryDaylight, "Misc.DaylightSaving"},
    {kCategoryAll, "*"},
};

// A category value is matched against the names in this order, so that the
// longer names win over their leading parts ("Network.SNTP" over "Network").
constexpr int kCategoryTestOrder[] = {kCategoryGeneral,     kCategorySntp,      kCategoryNetwork,
                                      kCategoryNotification, kCategoryDvrMisc,  kCategoryDvrDisplay,
                                      kCategoryDvrChannel,  kCategoryDvr,       kCategoryVideo,
                                      kCategoryAudio,       kCategoryProperties, kCategoryCameraSystem,
                                      kCategoryCamera,      kCategoryDaylight,  kCategoryAll};

// A kind without an entry gives an empty view, and find() reports an empty text as found in any
// string. Each kind in kCgiTestOrder therefore needs an entry in kCgiNames, or it would match
// every CGI name.
std::string_view NameOf(std::span<const Name> names, int kind) {
  for (const Name& name : names) {
    if (name.kind == kind) return name.text;
  }
  return {};
}

// The category of a Config.cgi path, or -1.
int CategoryOf(std::string_view path, size_t position) {
  std::string value;
  // A path with no category parameter counts as General; -1 is kept for a value that begins with
  // none of the names.
  if (GetUrlPart(path, "category", value, position) == 0) return kCategoryGeneral;
  for (int category : kCategoryTestOrder) {
    // "DVR.Camera.CH3" fails on DVR.Misc and DVR.Display, then matches "DVR.Camera.CH" before the
    // shorter "DVR" is tried.
    if (dvr::StartsWithIgnoringCase(value, NameOf(kCategoryNames, category))) return category;
  }
  return -1;
}

// Gives kActionNone both when the path has no action parameter and when its value contains no
// known name. The position is a copy, so the caller's stays where it was.
int ActionOf(std::string_view path, size_t position) {
  std::string value;
  if (GetUrlPart(path, "action", value, position) == 0) return kActionNone;
  for (const Name& action : kActionNames) {
    // Kind 0 is passed over, so a value containing "none" is not matched by that entry.
    if (action.kind != 0 && value.find(action.text) != std::string::npos) return action.kind;
  }
  return kActionNone;
}

}  // namespace

std::span<const Name> CgiResponseParser::CgiNames() { return kCgiNames; }
std::span<const Name> CgiResponseParser::ActionNames() { return kActionNames; }
std::span<const Name> CgiResponseParser::CategoryNames() { return kCategoryNames; }

int CgiResponseParser::GetUrlPart(std::string_view path, std::string_view key, std::string& destination,
                                  size_t& position) {
  // The namespace is needed: an unqualified call would find this member and recurse without end.
  return onwatch::GetUrlPart(path, key, destination, position);
}

// The CGI name is looked for first and "php" only when there is none. No value means that the URL
// names no known kind, or a Config.cgi category that is not known.
std::optional<AnswerKind> CgiResponseParser::KindOfUrl(std::string_view url) {
  std::string_view path = UrlPath(url);
  std::string cgiName;
  size_t position = 0;
  if (GetUrlPart(path, "cgi", cgiName, position) == 0) {
    position = 0;
    if (GetUrlPart(path, "php", cgiName, position) == 0) return std::nullopt;
    // Any path containing "php" ends up here; the script's own name is not compared.
    return AnswerKind::Cgi(kCgiDdnsImage);
  }
  // Handled ahead of the loop because kCgiConfig is not in kCgiTestOrder.
  if (cgiName.find("Config.cgi") != std::string::npos) {
    int category = CategoryOf(path, position);
    if (category < 0) return std::nullopt;
    return AnswerKind::Config(category);
  }
  for (int kind : kCgiTestOrder) {
    if (cgiName.find(NameOf(kCgiNames, kind)) == std::string::npos) continue;
    AnswerKind answer = AnswerKind::Cgi(kind);
    if (kind == kCgiUserInfo) answer.actionKind = ActionOf(path, position);
    if (kind == kCgiPtz) {
      // Searched in the whole path, not in one parameter; when several of the words occur, the
      // first one tested wins.
      answer.ptzQueryKind = path.find("ptz_limit") != std::string_view::npos     ? kPtzLimits
                            : path.find("location") != std::string_view::npos    ? kPtzLocation
                            : path.find("preset_list") != std::string_view::npos ? kPtzPresetList
                                                                                  : kPtzNone;
    }
    return answer;
  }
  return std::nullopt;
}

int CgiResponseParser::ParseResponse(std::string_view url, std::string_view body, void* record, bool clearFirst) {
  std::optional<AnswerKind> kind = KindOfUrl(url);
  // An unknown URL gives 0, the same result as an answer with a missing "OK".
  return kind ? ParseAnswer(*kind, body, record, clearFirst) : 0;
}

int CgiResponseParser::ParseAnswer(const AnswerKind& kind, std::string_view body, void* record, bool clearFirst) {
  if (kind.cgiKind == kCgiConfig) return ParseConfigResponse(kind.category, body, record, clearFirst);
  // ParseCgiResponse has no parameter for this and reads the member, so it must be set before the
  // call. A Config.cgi answer returns earlier and leaves the previous value in place.
  ptzQueryKind_ = kind.ptzQueryKind;
  return ParseCgiResponse(kind.cgiKind, kind.actionKind, body, record, clearFirst);
}

int CgiResponseParser::ParseConfigResponse(int category, std::string_view body, void* record, bool clearFirst) {
  FramedAnswer answer = FrameAnswer(body);
  // An accepted answer returns 1 even if there is no record or no data line; the record then stays
  // as it was, not even cleared.
  if (!answer.accepted() || record == nullptr || !answer.HasDataLines()) return answer.result;
  // Keeps an out-of-range category away from the table lookup below; the framing result is still
  // returned.
  if (category < 0 || category >= kCategoryCount) return answer.result;
  // Clearing has to come before the lines are applied, or it would wipe the values just read.
  if (clearFirst) ClearCategoryRecord(category, record);
  const KeyTable& table = CategoryTable(category);
  ParseTargets targets = CategoryTargets(category, record, clearFirst);
  ForEachLine(answer.data, [&](std::string_view line) {
    table.ApplyLine(line, targets);
    return true;
  });
  return answer.result;
}

// The record's real type must be the one that the kind's case casts to, since nothing here can
// check it. Kinds without a case only have their framing judged.
int CgiResponseParser::ParseCgiResponse(int cgiKind, int actionKind, std::string_view body, void* record,
                                        bool clearFirst) {
  FramedAnswer answer = FrameAnswer(body);
  if (!answer.accepted() || record == nullptr || !answer.HasDataLines()) return answer.result;
  std::string_view data = answer.data;
  switch (cgiKind) {
    case kCgiPwdGrp: answers::UserList(data, *static_cast<DvrAccountConfig*>(record), clearFirst); break;
    case kCgiUserInfo:
      // For actions other than get and checkip the record is left untouched.
      if (actionKind == kActionGet) answers::OnlineUsers(data, *static_cast<DvrOnlineUsersRecord*>(record), clearFirst);
      if (actionKind == kActionCheckIp) {
        answers::ClientAddress(data, *static_cast<DvrClientAddressRecord*>(record), clearFirst);
      }
      break;
    case kCgiFirmware: answers::Firmware(data, *static_cast<DvrPropertiesConfig*>(record), clearFirst); break;
    case kCgiTime: answers::DeviceTime(data, *static_cast<DvrDeviceTimeRecord*>(record), clearFirst); break;
    case kCgiNetworkBk: answers::DiskList(data, *static_cast<DvrDiskListRecord*>(record), clearFirst); break;
    case kCgiPtz:
      if (ptzQueryKind_ == kPtzLimits) answers::PtzLimits(data, *static_cast<DvrPtzLimitsRecord*>(record), clearFirst);
      // This parser and the preset list one are not given clearFirst, so the flag has no effect on
      // those two queries.
      if (ptzQueryKind_ == kPtzLocation) answers::PtzLocation(data, *static_cast<DvrPtzLocationRecord*>(record));
      if (ptzQueryKind_ == kPtzPresetList) answers::PtzPresetList(data, *static_cast<DvrPtzPresetListRecord*>(record));
      break;
    case kCgiLogin: answers::LoginInfo(data, *static_cast<DvrLoginInfoRecord*>(record), clearFirst); break;
    case kCgiLog: answers::EventLog(data, *static_cast<DvrEventLogRecord*>(record), clearFirst); break;
    case kCgiMachine: answers::Capability(data, *static_cast<DvrCapabilityRecord*>(record), clearFirst); break;
    // The data ends at the first NUL byte, where FrameAnswer cuts the text; the uncut body is
    // handed over beside it.
    case kCgiDdnsImage: answers::DdnsImage(data, body, *static_cast<DvrDdnsImageRecord*>(record), clearFirst); break;
    default: break;
  }
  return answer.result;
}

}  // namespace onwatch
