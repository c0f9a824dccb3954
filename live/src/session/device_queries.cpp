// The device queries of a login: camera and DVR titles, the extra option block.
#include "live/src/session/device_queries.h"

#include <new>
#include <string>

#include "live/src/cgi/cgi_request.h"
#include "live/src/config/cgi_response_parser.h"
#include "live/src/config/config_categories.h"
#include "live/src/config/named_values.h"
#include "live/src/state/device_types.h"

namespace onwatch {

namespace {

constexpr size_t kLoginQueryCapacity = 1024;

// Reads one category into record (zeroed first); true when the answer parsed.
// The answer is read as the category asked for, whatever the device address
// in the URL holds.
template <typename Record>
bool Query(const Engine& engine, Session& session, const SessionAddress& address, ConfigCategory kind,
           const std::string& category, Record& record) {
  const std::string url = DeviceBaseUrl(address.address, address.port) +
                          "user/Config.cgi?action=get&category=" + category;
  CgiExchange exchange(kLoginQueryCapacity);
  if (exchange.Request(engine, session.number(), Credentials(address.userName, address.password), url) != 1) {
    return false;
  }
  // Zeroed only once the request has succeeded, so a failed request leaves the caller's record
  // untouched. After a failed parse its content is not to be relied on, and the callers use it
  // only on true.
  record = Record{};
  return CgiResponseParser().ParseAnswer(AnswerKind::Config(kind), exchange.body(), &record, true) >= 1;
}

// The data lock is taken to reset the fields and again to store the answer, but not during the
// request, so other users of the session's data need not wait for the device.
void QueryCameraTitle(Session& session, const Engine& engine, const SessionAddress& address) {
  DvrLoginParams& login = session.record().login;
  {
    // The reset comes first because the query may fail: the title is then hidden, empty and at
    // position 0.
    dvr::MutexLock lock(session.dataLock());
    login.titleShow = 0;
    login.titlePosition = 0;
    CopyTextField(login.cameraTitle, "");
  }
  DvrCameraSystemConfig system{};
  if (!Query(engine, session, address, kCategoryCameraSystem, "Camera.System.*", system)) return;
  dvr::MutexLock lock(session.dataLock());
  // Other display values, an empty title or an unknown position each leave the reset value of
  // their own field.
  if (system.display == 1 || system.display == 3) login.titleShow = 1;
  if (!FieldText(system.title).empty()) CopyTextField(login.cameraTitle, FieldText(system.title));
  if (auto position = MatchReceived(FieldText(system.position), kTitlePositions)) {
    login.titlePosition = static_cast<uint8_t>(*position);
  }
}

// The queries do not depend on one another: when one fails, the later ones are still made.
void QueryDvrTitles(Session& session, const Engine& engine, const SessionAddress& address) {
  {
    dvr::MutexLock lock(session.dataLock());
    session.record().login.titlePosition = 1;
    // Made before any query because the code below uses titleBlock() without a null check. A block
    // that already exists is kept, so its dateFormat and titleDisplay survive a failed query.
    if (session.titleBlock() == nullptr) session.EmplaceDeviceBlock<DvrTitleBlock>();
  }
  DvrMiscConfig misc{};
  if (Query(engine, session, address, kCategoryDvrMisc, "DVR.Misc.*", misc)) {
    dvr::MutexLock lock(session.dataLock());
    session.titleBlock()->dateFormat = misc.dateFormat;
  }
  DvrDisplayConfig display{};
  if (Query(engine, session, address, kCategoryDvrDisplay, "DVR.Display.*", display)) {
    dvr::MutexLock lock(session.dataLock());
    session.titleBlock()->titleDisplay = display.title;
  }
  const int cameras = device_types::TitledDvrCameras(address.deviceType);
  // Channels count from 1 on the device and from 0 in the block: CH1 fills titles[0]. Each title
  // is blanked before its query, so a failed or empty answer does not leave an old one behind.
  for (int c = 1; c <= cameras; ++c) {
    {
      dvr::MutexLock lock(session.dataLock());
      CopyTextField(session.titleBlock()->titles[c - 1], "");
    }
    DvrChannelConfig channel{};
    if (!Query(engine, session, address, kCategoryDvrChannel, "DVR.Camera.CH" + std::to_string(c) + ".*",
               channel)) continue;
    if (FieldText(channel.title).empty()) continue;
    dvr::MutexLock lock(session.dataLock());
    CopyTextField(session.titleBlock()->titles[c - 1], FieldText(channel.title));
  }
}

}  // namespace

bool QueryLoginSettings(Session& session, const Engine& engine) {
  // Taken once, so every query of this login uses the same address, user and password.
  const SessionAddress address = session.Address();
  try {
    // The first matching kind wins, and a device of no listed kind needs nothing and gives true. A
    // false answer makes the new login disconnect and release its session.
    if (device_types::IsPlainCamera(address.deviceType)) {
      QueryCameraTitle(session, engine, address);
    } else if (device_types::IsTitledDvr(address.deviceType)) {
      QueryDvrTitles(session, engine, address);
    } else if (device_types::HasExtraOption(address.deviceType)) {
      // No request is sent for these types; only the block is made, unless the session already has
      // it.
      dvr::MutexLock lock(session.dataLock());
      if (session.extraOption() == nullptr) session.EmplaceDeviceBlock<DvrExtraOptionBlock>();
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace onwatch
