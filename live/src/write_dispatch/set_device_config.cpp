// The table of write codes and their writes.
#include "live/src/write_dispatch/set_device_config.h"

#include "live/src/ptz/ptz_writes.h"
#include "live/src/ptz/tour_writes.h"
#include "live/src/state/library_state.h"
#include "live/src/whole_config/whole_config_write.h"
#include "live/src/writer/device_writer.h"
#include "live/src/writer/dvr_writes.h"
#include "live/src/writer/settings_writes.h"

namespace onwatch {

namespace {

using Handler = int (*)(DeviceWriter& writer, void* record);

// A handler for a code whose record is a Record.
template <typename Record, auto Write>
int WithRecord(DeviceWriter& writer, void* record) {
  // A null record ends the write with 0 before any request is built, which lets the Write
  // functions take their record by reference. The cast relies on the caller passing the record
  // type that kWriteCodes pairs with the code; a different type is not detected here.
  return record != nullptr ? Write(writer, *static_cast<Record*>(record)) : 0;
}
// For codes that carry no data. The record pointer is ignored, so a null one does not stop the
// write.
template <auto Write>
int WithoutRecord(DeviceWriter& writer, void*) {
  return Write(writer);
}
// The record is the path text itself, not a structure, so it is cast to a character pointer. It
// must end with a NUL, because its length is found by reading up to one.
int RawPath(DeviceWriter& writer, void* record) {
  return record != nullptr ? WriteRawPath(writer, static_cast<const char*>(record)) : 0;
}
// The record type depends on the device type, which the writer knows and this table does not. The
// pointer is therefore passed on untyped and cast in WriteMotionDetection.
int MotionDetection(DeviceWriter& writer, void* record) {
  return record != nullptr ? WriteMotionDetection(writer, record) : 0;
}

struct WriteCode {
  int code;
  Handler handler;
};

// FindHandler takes the first match, so a second entry with the same code would never run. A
// Record without const marks a write that takes its record by mutable reference. An entry whose
// Record does not fit the parameter of its Write function does not compile.
constexpr WriteCode kWriteCodes[] = {
    {ONWATCH_WRITE_ALL, WithRecord<DvrConfigAllRecord, WriteWholeConfig>},
    {ONWATCH_WRITE_PTZ_PAN, WithRecord<const int32_t, WritePtzPan>},
    {ONWATCH_WRITE_PTZ_LOCATION, WithRecord<const DvrPtzLocationRecord, WritePtzLocation>},
    {ONWATCH_WRITE_PTZ_POINT, WithRecord<DvrPtzPointWrite, WritePtzPoint>},
    {ONWATCH_WRITE_SERIAL_COMMAND, WithRecord<const DvrSerialCommandWrite, WriteSerialCommand>},
    {ONWATCH_WRITE_PTZ_CALIBRATION, WithRecord<const int32_t, WritePtzCalibration>},
    {ONWATCH_WRITE_DVR_KEY, WithRecord<const DvrDvrKeyWrite, WriteDvrKey>},
    {ONWATCH_WRITE_DVR_CHANNEL, WithRecord<const int32_t, WriteDvrChannel>},
    {ONWATCH_WRITE_COLOUR, WithRecord<const DvrColourWrite, WriteColour>},
    {ONWATCH_WRITE_CLOCK, WithRecord<const DvrClockWrite, WriteClock>},
    {ONWATCH_WRITE_AUDIO_CHANNEL, WithRecord<const int32_t, WriteAudioChannel>},
    {ONWATCH_WRITE_CLEAR_EVENT_LOG, WithoutRecord<ClearEventLog>},
    {ONWATCH_WRITE_DELETE_USER, WithRecord<const DvrUserWrite, DeleteUser>},
    {ONWATCH_WRITE_ADD_USER, WithRecord<const DvrUserWrite, AddUser>},
    {ONWATCH_WRITE_UPDATE_USER, WithRecord<const DvrUserWrite, UpdateUser>},
    {ONWATCH_WRITE_MAX_USERS, WithRecord<const int32_t, WriteMaxUsers>},
    {ONWATCH_WRITE_ANONYMOUS_LOGIN, WithRecord<const int32_t, WriteAnonymousLogin>},
    {ONWATCH_WRITE_TIME_SERVER, WithRecord<const DvrTimeServerWrite, WriteTimeServer>},
    {ONWATCH_WRITE_TIME_SYNC, WithoutRecord<SyncTime>},
    {ONWATCH_WRITE_MOTION_DETECTION, MotionDetection},
    {ONWATCH_WRITE_ATTACHED_DEVICE, WithRecord<const DvrDvrConfig, WriteAttachedDevice>},
    {ONWATCH_WRITE_DELETE_PRESET, WithRecord<const DvrPreset, DeletePreset>},
    {ONWATCH_WRITE_ADD_PRESET, WithRecord<const DvrPreset, AddPreset>},
    {ONWATCH_WRITE_INSERT_PRESET, WithRecord<const DvrPreset, InsertPreset>},
    {ONWATCH_WRITE_UPDATE_PRESET, WithRecord<const DvrPreset, UpdatePreset>},
    {ONWATCH_WRITE_DELETE_ANCHOR, WithRecord<const DvrCruiseAnchorWrite, DeleteAnchor>},
    {ONWATCH_WRITE_ADD_ANCHOR, WithRecord<const DvrCruiseAnchorWrite, AddAnchor>},
    {ONWATCH_WRITE_INSERT_ANCHOR, WithRecord<const DvrCruiseAnchorWrite, InsertAnchor>},
    {ONWATCH_WRITE_UPDATE_ANCHOR, WithRecord<const DvrCruiseAnchorWrite, UpdateAnchor>},
    {ONWATCH_WRITE_CRUISE, WithRecord<const DvrCameraConfig, WriteCruise>},
    {ONWATCH_WRITE_SEARCH_START, WithRecord<const DvrSearchStartWrite, StartSearch>},
    {ONWATCH_WRITE_RAW_PATH, RawPath},
    {ONWATCH_WRITE_DEVICE_PROPERTY, WithRecord<DvrDevicePropertyWrite, WriteDeviceProperty>},
    {ONWATCH_WRITE_FILTER, WithRecord<const DvrNetworkFilter, WriteFilter>},
};

// A linear search; nullptr for a code that is not in the table, which SetDeviceConfig turns into
// 0.
Handler FindHandler(int code) {
  for (const WriteCode& entry : kWriteCodes) {
    if (entry.code == code) return entry.handler;
  }
  return nullptr;
}

}  // namespace

int SetDeviceConfig(LibraryState& state, int sessionArgument, unsigned int codeArgument, void* record) {
  // Higher bits are dropped, so session 0x102 means session 2 and code 0x109 means code 9. Both
  // values end up in 0..255, also for a negative session argument.
  const int session = sessionArgument & 0xFF;
  const int code = static_cast<int>(codeArgument & 0xFF);
  const Handler handler = FindHandler(code);
  if (handler == nullptr) return 0;
  // The shared pointer moves into the writer, which keeps the session object alive until the
  // handler has returned.
  std::shared_ptr<Session> found = state.sessions.Find(session);
  if (!found) return 0;
  DeviceWriter writer(state, std::move(found));
  return handler(writer, record);
}

}  // namespace onwatch
