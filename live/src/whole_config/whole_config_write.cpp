// The whole-configuration write and the session updates that follow it.
// Lock order: a session's data lock is taken alone, one session at a time;
// the recorder module is called with no lock held.
#include "live/src/whole_config/whole_config_write.h"

#include <vector>

#include "common/ascii.h"
#include "common/date_time.h"
#include "dvr/platform.h"
#include "dvr/recorder_module.h"
#include "live/src/config/named_values.h"
#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"
#include "live/src/whole_config/ddns_registration.h"
#include "live/src/whole_config/whole_config_query.h"
#include "live/src/writer/channel_count.h"

namespace onwatch {

namespace {

// The sessions of the same device as session: its own first, then every other
// session whose address matches (ignoring case) with the same port.
std::vector<std::shared_ptr<Session>> SessionsOfDevice(const DeviceWriter& writer) {
  std::vector<std::shared_ptr<Session>> sessions;
  for (std::shared_ptr<Session>& other : writer.state().sessions.All()) {
    if (&*other == &writer.session()) {
      sessions.insert(sessions.begin(), other);
      continue;
    }
    const SessionAddress address = other->Address();
    if (dvr::EqualsIgnoringCase(address.address, writer.address().address) && address.port == writer.address().port) {
      sessions.push_back(other);
    }
  }
  return sessions;
}

void UpdateDeviceTitle(const DeviceWriter& writer, const DvrConfigAllRecord& record) {
  const std::string_view title = FieldText(record.general.deviceTitle);
  const std::vector<std::shared_ptr<Session>> sessions = SessionsOfDevice(writer);
  for (const std::shared_ptr<Session>& session : sessions) {
    dvr::MutexLock lock(session->dataLock());
    char* cameraTitle = session->record().login.cameraTitle;
    CopyTextField(session->record().login.cameraTitle, title);
    dvr::TrimSpaces(cameraTitle);
  }

  HMODULE recorder = writer.state().recorderModule.load();
  if (recorder == nullptr) return;
  auto updateTitle = reinterpret_cast<DvrUpdateTitleFn>(GetProcAddress(recorder, "UpdateTitle"));
  if (updateTitle == nullptr) return;
  const std::string sent(title);
  for (const std::shared_ptr<Session>& session : sessions) {
    // A session without a device title is known to the recorder by its name.
    const std::string shown = sent.empty() ? std::string(FieldText(session->record().name)) : sent;
    updateTitle(session->number(), shown.c_str());
  }
}

void UpdateTitleBlock(const DeviceWriter& writer, const DvrConfigAllRecord& record, const WholeConfigQuery& query) {
  const DvrConnectBlock* connect = writer.connect();
  if (connect == nullptr) return;
  const unsigned type = connect->deviceType;
  if (!device_types::IsTitledDvr(type)) return;
  // The block holds the titles of the device's cameras, no more: a title
  // beyond them names no camera the device has.
  const int titles = device_types::TitledDvrCameras(type);
  Session& session = writer.session();
  dvr::MutexLock lock(session.dataLock());
  DvrTitleBlock* block = session.titleBlock();
  if (block == nullptr) return;
  if (query.channelTitleSent) {
    for (int c = 0; c < titles; ++c) CopyTextField(block->titles[c], FieldText(record.dvr.channels[c].title));
  }
  if (query.dateFormatSelected) block->dateFormat = record.dvr.misc.dateFormat;
  if (query.displayTitleSent) block->titleDisplay = record.dvr.display.title;
}

}  // namespace

int WriteWholeConfig(DeviceWriter& writer, DvrConfigAllRecord& record) {
  if (record.writeSelection.sections == 0) return 0;
  const bool registers = NeedsDdnsRegistration(record);
  if (registers && !DdnsTextsComplete(record.network)) return 0;
  const int channelCount = WrittenChannelCount(writer.connect(), writer.deviceType(), ClassOrder::kMostFirst);
  // The record is checked whole before anything is sent.
  std::optional<WholeConfigQuery> query = BuildWholeConfigQuery(record, channelCount, false);
  if (!query) return 0;

  const DdnsRegistration registration = RegisterWithDdns(writer, record);
  if (registration == DdnsRegistration::kFailed) {
    // The device keeps the name and password the server still knows.
    query = BuildWholeConfigQuery(record, channelCount, true);
  }
  if (!query || !writer.Write(query->path)) return 0;

  if (registration != DdnsRegistration::kFailed) record.network.ddnsRegistered = 1;
  if (query->deviceTitleSent) UpdateDeviceTitle(writer, record);
  UpdateTitleBlock(writer, record, *query);
  return 1;
}

}  // namespace onwatch
