/*
 * Takes a request from its target to the finished answer. HandleRequest sends admin paths off
 * first, then locks the device state and holds it while DeviceRequest authenticates the caller and
 * picks a cgi page, a stream or the audio option. Page handlers share a PageContext and report a
 * write through its changed flag, on which the state is saved before the lock is released. Each
 * request that is not an admin one ends up in the request list with its status.
 */
#include "sim/src/protocol/handle_request.h"

#include <cstdio>

#include "sim/src/protocol/admin.h"
#include "sim/src/protocol/credentials.h"
#include "sim/src/protocol/page.h"
#include "sim/src/protocol/stream_pages.h"
#include "sim/src/text/query.h"

namespace dvrsim {

namespace {

struct PageEntry {
  std::string_view path;  // under /cgi-bin/: the group folder demands its access level
  AccessLevel level;
  PageHandler handler;
};

// The level is checked against this column, not against the folder in the path, so a new entry
// needs both to agree.
constexpr PageEntry kPages[] = {
    {"user/Config.cgi", AccessLevel::kUser, ConfigPage},
    {"user/PTZ.cgi", AccessLevel::kUser, PtzPage},
    {"user/Serial.cgi", AccessLevel::kUser, SerialPage},
    {"user/Image.cgi", AccessLevel::kUser, ImagePage},
    {"user/Connect.cgi", AccessLevel::kUser, ConnectPage},
    {"user/Control.cgi", AccessLevel::kUser, ControlPage},
    {"supervisor/PwdGrp.cgi", AccessLevel::kSupervisor, PwdGrpPage},
    {"supervisor/Firmware.cgi", AccessLevel::kSupervisor, FirmwarePage},
    {"supervisor/Time.cgi", AccessLevel::kSupervisor, TimePage},
    {"supervisor/Log.cgi", AccessLevel::kSupervisor, LogPage},
    {"supervisor/NetworkBk.cgi", AccessLevel::kSupervisor, NetworkBkPage},
    {"supervisor/Preset.cgi", AccessLevel::kSupervisor, PresetPage},
    {"supervisor/Cruise.cgi", AccessLevel::kSupervisor, CruisePage},
    {"guest/UserInfo.cgi", AccessLevel::kGuest, UserInfoPage},
    {"guest/Login.cgi", AccessLevel::kGuest, LoginPage},
    {"nobody/Machine.cgi", AccessLevel::kNobody, MachinePage},
};

// The command outside cgi-bin/: "/OPTION:SET_PARAMETER&audio_ch=N", whose
// items follow the name without a "?".
constexpr std::string_view kOptionPrefix = "/OPTION:SET_PARAMETER";

struct Caller {
  std::string user;
  AccessLevel level;
};

// Who asks, or nothing when the credentials do not hold. Without credentials
// a device with anonymous login lets the request in as a guest.
std::optional<Caller> Authenticate(const DeviceState& state, const Request& request) {
  // While this time lies ahead every login fails, with right credentials and anonymous ones alike.
  // It is compared with SteadyMilliseconds, not with the device clock that Time.cgi sets.
  if (state.faults.refuseLoginsUntil > SteadyMilliseconds()) return std::nullopt;
  // Anonymous entry is only for requests without an Authorization header; one with wrong
  // credentials is turned away, not lowered to guest.
  if (request.authorization.empty()) {
    if (state.users.anonymousLogin()) return Caller{"", AccessLevel::kGuest};
    return std::nullopt;
  }
  std::optional<Credentials> credentials = BasicCredentials(request.authorization);
  if (!credentials) return std::nullopt;
  std::optional<AccessLevel> level = state.users.Authenticate(credentials->user, credentials->password);
  if (!level) return std::nullopt;
  return Caller{credentials->user, *level};
}

// A device answer gives the first line of its body, "0" from "0\nOK\n" or "-1" from a refusal; any
// other answer gives its HTTP status.
std::string StatusOf(const Answer& answer) {
  if (!answer.deviceAnswer) return std::to_string(answer.httpStatus);
  return answer.body.substr(0, answer.body.find('\n'));
}

// A write is kept in the state file at once. The device goes on when the
// file cannot be written: what it holds in memory is still the truth.
void SaveIfChanged(const PageContext& page) {
  std::string error;
  // SaveLocked runs under the lock taken in HandleRequest, so it must be reached only from there.
  if (page.changed && !page.device.SaveLocked(page.state, error)) std::fprintf(stderr, "dvrsim: %s\n", error.c_str());
}

Answer RunPage(Device& device, DeviceState& state, const Request& request, const Caller& caller, std::string_view path,
               std::string_view rawQuery) {
  const PageEntry* entry = nullptr;
  for (const PageEntry& page : kPages) {
    if (path == page.path) entry = &page;
  }
  // The page is looked up before the level is compared, so an unknown page is reported as unknown
  // to any caller, whatever the level.
  if (!entry) return Refused(Refusal::kUnknown);
  // Relies on AccessLevel values growing with the rights: a supervisor may also ask for user,
  // guest and nobody pages.
  if (caller.level < entry->level) return Refused(Refusal::kDenied);
  Query query(rawQuery);
  PageContext page{device, state, request, query, caller.user, caller.level};
  Answer answer = entry->handler(page);
  // Has to follow the handler, which sets the changed flag.
  SaveIfChanged(page);
  return answer;
}

Answer DeviceRequest(Device& device, DeviceState& state, const Request& request, const Target& target) {
  std::optional<Caller> caller = Authenticate(state, request);
  // Comes before the path is looked at, so even a page of level kNobody needs a login or anonymous
  // access.
  if (!caller) return Unauthorized();
  Answer answer;
  if (target.path.starts_with("/cgi-bin/")) {
    // Cuts off the nine characters of "/cgi-bin/", which leaves a path such as "user/PTZ.cgi" as
    // kPages spells it.
    answer = RunPage(device, state, request, *caller, std::string_view(target.path).substr(9), target.rawQuery);
  } else if (target.path.starts_with("/stream/")) {
    answer = StreamPage(device, state, caller->user, caller->level,
                        std::string_view(target.path).substr(8), Query(target.rawQuery));
  } else if (target.path.starts_with(kOptionPrefix) && target.rawQuery.empty()) {
    // The items run on after the name, each introduced by "&".
    const std::string items = target.path.substr(kOptionPrefix.size());
    // This command has no entry in kPages, so its level is checked here.
    if (caller->level < AccessLevel::kUser) return Refused(Refusal::kDenied);
    Query query(items);
    PageContext page{device, state, request, query, caller->user, caller->level};
    answer = AudioChannelPage(page);
    SaveIfChanged(page);
  } else {
    answer = Refused(Refusal::kUnknown);
  }
  answer.user = caller->user;
  return answer;
}

}  // namespace

Answer HandleRequest(Device& device, const Request& request) {
  const Target target = SplitTarget(request.target);
  // Admin requests leave before the lock is taken and before the login check, and this function
  // does not add them to the request list.
  if (target.path.starts_with("/admin/") || target.path == "/admin") return AdminRequest(device, request, target);
  // Held until the function returns, so the page, the save and the request entry are one step to
  // other requests that take the lock.
  auto state = device.Lock();
  Answer answer = DeviceRequest(device, *state, request, target);
  // Records the name the caller gave even when the login failed; a request without readable
  // credentials gets an empty name.
  std::optional<Credentials> credentials = BasicCredentials(request.authorization);
  state->requests.Add(request.method, request.target, credentials ? credentials->user : "", StatusOf(answer));
  return answer;
}

}  // namespace dvrsim
