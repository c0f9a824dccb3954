// The counter and INSERT statement of each record kind.
#include "logdb/library/record_statements.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "dvr/ledgerly.h"
#include "logdb/library/entry_text.h"
#include "logdb/sql/date_time_text.h"
#include "logdb/sql/sql_literals.h"

namespace ledgerly {
namespace {

std::string DateLiteral(const SYSTEMTIME& time) { return QuoteText(StatementDateTime(time)); }

std::string LocateText(const DvrMissObjectEntry& entry) {
  std::string text;
  if (!entry.locates) return text;
  for (int32_t i = 0; i < entry.locateCount; ++i) {
    const DvrLocateEntry& locate = entry.locates[i];
    if (i > 0) text += ';';
    text += std::to_string(locate.values[0]) + "," + std::to_string(locate.values[1]) + "," +
            std::to_string(locate.values[2]) + "," + std::to_string(locate.values[3]);
  }
  return text;
}

std::string EventInsert(int kind, const char* address, std::int32_t id, const SYSTEMTIME& now) {
  static constexpr const char* kEvents[] = {"Login", "Logout", "Relogin"};
  return "INSERT INTO LOG (ID,LogTime,Event,IP) VALUES(" + std::to_string(id) + "," + DateLiteral(now) + ",'" +
         kEvents[kind - 1] + "', " + QuoteText(address) + ")";
}

std::string RecordingInsert(int recEvent, const DvrRecordLogEntry& entry, std::int32_t id) {
  return "INSERT INTO RECORDLOG (ID, StartTime, RecEvent, IP, FileURL, ErrorMark) VALUES(" + std::to_string(id) + ", " +
         DateLiteral(entry.startTime) + ", " + std::to_string(recEvent) + ", " + QuoteText(FieldText(entry.address)) +
         ", " + QuoteText(entry.filePath) + ", 0)";
}

std::string AddressBookInsert(const DvrLoginParams& entry, std::int32_t id) {
  // The password runs to its NUL, but never past the end of the block.
  constexpr size_t kPasswordRoom = sizeof(DvrLoginParams) - offsetof(DvrLoginParams, password);
  const std::string_view password(entry.password, ::strnlen(entry.password, kPasswordRoom));
  return "INSERT INTO addressbook(ID, IpAddress, Port, UserName, Password) VALUES(" + std::to_string(id) + ", " +
         QuoteText(FieldText(entry.address)) + ", " + std::to_string(entry.httpPort) + ", " +
         QuoteText(FieldText(entry.userName)) + ", " + QuoteText(password) + ")";
}

std::string DownloadInsert(const DvrDownloadLogEntry& entry, std::int32_t id) {
  return "INSERT INTO downloadlog (ID, LogTime, IP, HostName, StartTime, FileUrl, Reserve, Error) VALUES(" +
         std::to_string(id) + ", " + DateLiteral(entry.logTime) + ", " + QuoteText(FieldText(entry.address)) + ", " +
         QuoteText(FieldText(entry.hostName)) + ", " + DateLiteral(entry.startTime) + ", " + QuoteText(entry.filePath) +
         ", 0, 0)";
}

std::string MissObjectInsert(const DvrMissObjectEntry& entry, std::int32_t id) {
  return "INSERT INTO MissObjlog(ID, LogTime, IP, FileUrl, Locate) VALUES(" + std::to_string(id) + ", " +
         DateLiteral(entry.logTime) + ", " + QuoteText(FieldText(entry.address)) + ", " + QuoteText(entry.filePath) +
         ", " + QuoteText(LocateText(entry)) + ")";
}

}  // namespace

std::optional<LogCounter> CounterOfKind(int kind) {
  switch (kind) {
    case DVR_LOG_LOGIN:
    case DVR_LOG_LOGOUT:
    case DVR_LOG_RELOGIN:
      return LogCounter::kEvent;
    case DVR_LOG_RECORDING_1:
    case DVR_LOG_RECORDING_2:
    case DVR_LOG_RECORDING_3:
    case DVR_LOG_RECORDING_4:
      return LogCounter::kRecord;
    case DVR_LOG_ADDRESS_BOOK:
      return LogCounter::kAddressBook;
    case DVR_LOG_DOWNLOAD:
      return LogCounter::kDownload;
    case DVR_LOG_MISSING_OBJECT:
      return LogCounter::kMissObject;
    default:
      return std::nullopt;
  }
}

std::int32_t& CounterValue(IdCounters& counters, LogCounter counter) {
  switch (counter) {
    case LogCounter::kEvent:
      return counters.eventLog;
    case LogCounter::kRecord:
      return counters.recordLog;
    case LogCounter::kAddressBook:
      return counters.addressBook;
    case LogCounter::kDownload:
      return counters.downloadLog;
    case LogCounter::kMissObject:
      break;
  }
  return counters.missObject;
}

std::string CounterUpdate(LogCounter counter, std::int32_t value) {
  static constexpr const char* kColumns[] = {"EventLogID", "RecordLogID", "AddressBookID", "DownLoadLogID",
                                             "MissObjectID"};
  return std::string("UPDATE LogID SET ") + kColumns[static_cast<int>(counter)] + "=" + std::to_string(value);
}

std::string RecordInsert(int kind, const void* entry, std::int32_t id, const SYSTEMTIME& now) {
  switch (kind) {
    case DVR_LOG_LOGIN:
    case DVR_LOG_LOGOUT:
    case DVR_LOG_RELOGIN:
      return EventInsert(kind, static_cast<const char*>(entry), id, now);
    case DVR_LOG_RECORDING_1:
    case DVR_LOG_RECORDING_2:
    case DVR_LOG_RECORDING_3:
      return RecordingInsert(kind - DVR_LOG_RECORDING_1 + 1, *static_cast<const DvrRecordLogEntry*>(entry), id);
    case DVR_LOG_RECORDING_4:
      return RecordingInsert(4, *static_cast<const DvrRecordLogEntry*>(entry), id);
    case DVR_LOG_ADDRESS_BOOK:
      return AddressBookInsert(*static_cast<const DvrLoginParams*>(entry), id);
    case DVR_LOG_DOWNLOAD:
      return DownloadInsert(*static_cast<const DvrDownloadLogEntry*>(entry), id);
    case DVR_LOG_MISSING_OBJECT:
      return MissObjectInsert(*static_cast<const DvrMissObjectEntry*>(entry), id);
    default:
      return {};
  }
}

}  // namespace ledgerly
