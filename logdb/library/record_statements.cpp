// The counter and the row of each record kind.
#include "logdb/library/record_statements.h"

#include <cstddef>
#include <cstring>

#include "dvr/ledgerly.h"
#include "logdb/library/entry_text.h"
#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

// A date-time as the dialect's INSERT stores it: in the stored form when it
// names a moment, otherwise as the text the statement would have held.
DbValue TimeValue(const SYSTEMTIME& time, std::string& made) {
  // The returned value may be a view into made, so made must live unchanged as long as the value
  // does, and two times of one row need separate strings.
  if (std::optional<DateTime> value = FromSystemTime(time)) return *value;
  made = StatementDateTime(time);
  return std::string_view(made);
}

// Writes four numbers per entry, joined by commas, with a semicolon between entries: {1,2,3,4} and
// {5,6,7,8} give "1,2,3,4;5,6,7,8". A null list or a count of zero or less gives empty text.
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

// Widens the ID to std::int64_t, the type in which the rows below hold their integers.
std::int64_t Id(std::int32_t id) { return id; }

}  // namespace

// Kinds that are logged to the same table share its counter, so a login and a logout never draw
// the same ID from it.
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

// Returns a reference into counters, so that a caller can advance the counter in place. The last
// case leaves the switch for the final return, which gives every path a result.
std::int64_t& CounterValue(IdCounters& counters, LogCounter counter) {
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

std::string_view CounterColumn(LogCounter counter) {
  static constexpr std::string_view kColumns[] = {"EventLogID", "RecordLogID", "AddressBookID", "DownLoadLogID",
                                                  "MissObjectID"};
  // Indexed by the enumerator's value, so the names above must stay in the order of LogCounter:
  // kDownload is 3 and gives "DownLoadLogID". A new counter needs its name at the same position.
  return kColumns[static_cast<int>(counter)];
}

std::string CounterUpdateOfAll(const IdCounters& counters) {
  // Each value goes with its column's name, so the order here is free and differs from that of
  // LogCounter. There is no WHERE: whatever rows LogID has are all set.
  return "UPDATE LogID SET EventLogID=" + std::to_string(counters.eventLog) +
         ", RecordLogID=" + std::to_string(counters.recordLog) +
         ", DownLoadLogID=" + std::to_string(counters.downloadLog) +
         ", AddressBookID=" + std::to_string(counters.addressBook) +
         ", MissObjectID=" + std::to_string(counters.missObject);
}

// Fills row for one record and can be called again with the same row, whose old values are cleared
// first. Text values are views into entry or into row.made, so a copy of the row would still point
// at the made of the first one. The kind alone decides what entry is cast to, and entry is not
// checked for null.
void MakeRecordRow(int kind, const void* entry, std::int32_t id, const SYSTEMTIME& now, RecordRow& row) {
  static constexpr const char* kEvents[] = {"Login", "Logout", "Relogin"};
  row.values.clear();
  switch (kind) {
    case DVR_LOG_LOGIN:
    case DVR_LOG_LOGOUT:
    case DVR_LOG_RELOGIN:
      row.table = "LOG";
      // The kinds here are 1 to 3, so kind - 1 picks the event's name: 2 gives "Logout". The entry
      // itself is the address text and is read up to its NUL.
      row.values = {{"ID", Id(id)},
                    {"LogTime", TimeValue(now, row.made[0])},
                    {"Event", std::string_view(kEvents[kind - 1])},
                    {"IP", std::string_view(static_cast<const char*>(entry))}};
      return;
    case DVR_LOG_RECORDING_1:
    case DVR_LOG_RECORDING_2:
    case DVR_LOG_RECORDING_3:
    case DVR_LOG_RECORDING_4: {
      const auto& recording = *static_cast<const DvrRecordLogEntry*>(entry);
      // The first three recording kinds map to 1, 2 and 3 by their distance from
      // DVR_LOG_RECORDING_1; the fourth is set by itself, so its kind number need not follow
      // theirs.
      const std::int64_t recEvent = kind == DVR_LOG_RECORDING_4 ? 4 : kind - DVR_LOG_RECORDING_1 + 1;
      row.table = "RECORDLOG";
      row.values = {{"ID", Id(id)},
                    {"StartTime", TimeValue(recording.startTime, row.made[0])},
                    {"RecEvent", recEvent},
                    {"IP", FieldText(recording.address)},
                    {"FileURL", std::string_view(recording.filePath)},
                    {"ErrorMark", std::int64_t{0}}};
      return;
    }
    case DVR_LOG_ADDRESS_BOOK: {
      const auto& address = *static_cast<const DvrLoginParams*>(entry);
      // The password runs to its NUL, but never past the end of the block.
      constexpr size_t kPasswordRoom = sizeof(DvrLoginParams) - offsetof(DvrLoginParams, password);
      row.table = "addressbook";
      row.values = {{"ID", Id(id)},
                    {"IpAddress", FieldText(address.address)},
                    {"Port", std::int64_t{address.httpPort}},
                    {"UserName", FieldText(address.userName)},
                    {"Password", std::string_view(address.password, ::strnlen(address.password, kPasswordRoom))}};
      return;
    }
    case DVR_LOG_DOWNLOAD: {
      const auto& download = *static_cast<const DvrDownloadLogEntry*>(entry);
      row.table = "downloadlog";
      // The two times use made[0] and made[1]: in a shared string the second text would overwrite
      // the one that LogTime still views.
      row.values = {{"ID", Id(id)},
                    {"LogTime", TimeValue(download.logTime, row.made[0])},
                    {"IP", FieldText(download.address)},
                    {"HostName", FieldText(download.hostName)},
                    {"StartTime", TimeValue(download.startTime, row.made[1])},
                    {"FileUrl", std::string_view(download.filePath)},
                    {"Reserve", std::int64_t{0}},
                    {"Error", std::int64_t{0}}};
      return;
    }
    case DVR_LOG_MISSING_OBJECT: {
      const auto& missing = *static_cast<const DvrMissObjectEntry*>(entry);
      // Built before the values, since Locate is a view of it, and kept in a slot that the time
      // text in made[0] does not touch.
      row.made[2] = LocateText(missing);
      row.table = "MissObjlog";
      row.values = {{"ID", Id(id)},
                    {"LogTime", TimeValue(missing.logTime, row.made[0])},
                    {"IP", FieldText(missing.address)},
                    {"FileUrl", std::string_view(missing.filePath)},
                    {"Locate", std::string_view(row.made[2])}};
      return;
    }
    default:
      // With the values already cleared, an empty table name keeps a reused row from passing for
      // the previous record.
      row.table = {};
  }
}

}  // namespace ledgerly
