// DBAddRecord's rows and DBAppendRecord's recordtime rows.
#include "logdb/library/log_records.h"

#include "common/ascii.h"
#include "logdb/library/entry_text.h"
#include "logdb/library/record_statements.h"

namespace ledgerly {

// Stores host entries by two paths: AddRecord queues them for the group commit on the writer
// connection, AppendRecord adds a row through the open cursor.
void AddRecord(LibraryState& state, int kind, const void* entry, const SYSTEMTIME& now) {
  // Only the low byte counts: 257 becomes kind 1.
  kind &= 0xFF;
  // CommitRecords dereferences this lookup unchecked, so unknown kinds must stop here.
  if (!CounterOfKind(kind)) return;
  if (kind == DVR_LOG_MISSING_OBJECT && state.version() < kMissObjectTableVersion) return;
  PendingRecord record;
  record.kind = kind;
  record.entry = entry;
  record.now = now;
  // Blocks until the batch has been handled, so the record can live on this stack.
  state.records().Submit(record);
}

int AppendRecord(TableCursor& cursor, std::string_view name, const DvrRecordTimeEntry& entry) {
  if (!cursor.IsOpen()) return 0;
  constexpr std::string_view kTable = "recordtime";
  // Any leading part matches, whatever its case: "RECORD" or an empty name passes, "recordtimes"
  // is too long.
  if (name.size() > kTable.size() || !dvr::EqualsIgnoringCase(name, kTable.substr(0, name.size()))) return 0;
  if (!cursor.AddNew()) return 0;
  cursor.SetInteger("id", entry.id);
  cursor.SetText("IP", FieldText(entry.address));
  cursor.SetInteger("type", entry.type);
  cursor.SetInteger("method", entry.method);
  cursor.SetDateTime("starttime", entry.start);
  cursor.SetDateTime("endtime", entry.end);
  return cursor.Update() ? 1 : 0;
}

}  // namespace ledgerly
