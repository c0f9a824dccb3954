// DBOpenTable, the getters, DBMoveNext, DBCloseTable, DBDeleteAllRecords and
// the transaction exports.
#include <cstring>
#include <string>

#include "dvr/ledgerly.h"
#include "logdb/exports/export_guard.h"
#include "logdb/sql/sql_literals.h"

using ledgerly::DbValue;
using ledgerly::LibraryState;
using ledgerly::TableCursor;
using ledgerly::WithLibrary;
using ledgerly::WithLibraryCursor;

namespace {

// Runs read on the open cursor: 1 when it succeeded, 0 when not ready, the
// cursor is closed or the read failed.
template <typename Read>
int ReadOpenCursor(Read&& read) {
  return WithLibraryCursor(0, [&](TableCursor& cursor) { return cursor.IsOpen() && read(cursor) ? 1 : 0; });
}

}  // namespace

extern "C" DVR_EXPORT int DBOpenTable(const char* query) {
  if (!query) return -1;
  // The cursor lock is the open lock too: it is held while the cursor
  // closes, opens and counts.
  return WithLibraryCursor(-1, [&](TableCursor& cursor) {
    // Positioned on the first row once open.
    if (!cursor.Open(query)) return -1;
    return cursor.RecordCount();
  });
}

extern "C" DVR_EXPORT int DBGetStrItem(const char* column, char* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](TableCursor& cursor) {
    const std::optional<DbValue> value = cursor.GetValue(column);
    const std::string_view* text = value ? std::get_if<std::string_view>(&*value) : nullptr;
    if (!text) return false;
    std::memcpy(target, text->data(), text->size());
    target[text->size()] = '\0';
    return true;
  });
}

extern "C" DVR_EXPORT int DBGetIntItem(const char* column, int32_t* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](TableCursor& cursor) { return cursor.GetInteger(column, *target); });
}

extern "C" DVR_EXPORT int DBGetBoolItem(const char* column, uint8_t* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](TableCursor& cursor) {
    bool flag = false;
    if (!cursor.GetBoolean(column, flag)) return false;
    *target = flag ? 1 : 0;
    return true;
  });
}

extern "C" DVR_EXPORT int DBGetTimeItem(const char* column, SYSTEMTIME* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](TableCursor& cursor) {
    const std::optional<DbValue> value = cursor.GetValue(column);
    const ledgerly::DateTime* time = value ? std::get_if<ledgerly::DateTime>(&*value) : nullptr;
    if (!time) return false;
    *target = ledgerly::ToSystemTime(*time);
    return true;
  });
}

extern "C" DVR_EXPORT int DBMoveNext(void) {
  return ReadOpenCursor([](TableCursor& cursor) { return cursor.MoveNext(); });
}

extern "C" DVR_EXPORT void DBCloseTable(void) {
  WithLibraryCursor(0, [](TableCursor& cursor) {
    cursor.Close();
    return 0;
  });
}

extern "C" DVR_EXPORT int DBDeleteAllRecords(const char* tableName) {
  if (!tableName) return 0;
  return WithLibrary(0, [&](LibraryState& state) {
    // The name goes into the statement unquoted: only a plain name may.
    if (ledgerly::IsPlainIdentifier(tableName)) state.ExecuteWithFlush(std::string("DELETE * FROM ") + tableName, false);
    return 1;
  });
}

extern "C" DVR_EXPORT void DBBeginTransaction(void) {
  WithLibrary([](LibraryState& state) {
    dvr::LockGuard lock(state.writeLock());
    state.connection().BeginTransaction();
  });
}

extern "C" DVR_EXPORT void DBCommitTransaction(void) {
  WithLibrary([](LibraryState& state) {
    dvr::LockGuard lock(state.writeLock());
    state.connection().CommitTransaction();
  });
}
