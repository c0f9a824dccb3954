// DBAddRecord, DBExecuteSQL, DBAppendRecord.
#include "dvr/ledgerly.h"
#include "dvr/platform.h"
#include "logdb/exports/export_guard.h"
#include "logdb/library/log_records.h"

using ledgerly::LibraryState;
using ledgerly::TableCursor;
using ledgerly::WithLibrary;

// Passes the host's records and statements to the library state; a null pointer ends the call
// before the library is entered.
extern "C" DVR_EXPORT void DBAddRecord(int kind, const void* entry) {
  if (!entry) return;
  SYSTEMTIME now{};
  // Taken before the record can wait for its group commit, so it carries the time of the call.
  GetLocalTime(&now);
  WithLibrary([&](LibraryState& state) { ledgerly::AddRecord(state, kind, entry, now); });
}

extern "C" DVR_EXPORT void DBExecuteSQL(const char* statement, int flush) {
  if (!statement) return;
  WithLibrary([&](LibraryState& state) { state.ExecuteWithFlush(statement, flush != 0); });
}

extern "C" DVR_EXPORT int DBAppendRecord(const char* tableName, const DvrRecordTimeEntry* entry) {
  if (!tableName || !entry) return 0;
  // Works on the one cursor, so the host needs a table open; otherwise the result is 0.
  return ledgerly::WithLibraryCursor(
      0, [&](TableCursor& cursor) { return ledgerly::AppendRecord(cursor, tableName, *entry); });
}
