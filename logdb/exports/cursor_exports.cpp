// DBOpenTable, the getters, DBMoveNext, DBCloseTable, DBDeleteAllRecords and
// the transaction exports.
#include <cstring>
#include <string>

#include "dvr/ledgerly.h"
#include "logdb/exports/export_guard.h"
#include "logdb/sql/sql_literals.h"

using ledgerly::DbCursor;
using ledgerly::DbValue;
using ledgerly::LibraryState;
using ledgerly::WithLibrary;

namespace {

// Runs read on the open cursor: 1 when it succeeded, 0 when not ready, the
// cursor is closed or the read failed.
template <typename Read>
int ReadOpenCursor(Read&& read) {
  return WithLibrary(0, [&](LibraryState& state) {
    DbCursor* cursor = state.cursor();
    return cursor && cursor->IsOpen() && read(*cursor) ? 1 : 0;
  });
}

}  // namespace

extern "C" DVR_EXPORT int DBOpenTable(const char* query) {
  if (!query) return -1;
  return WithLibrary(-1, [&](LibraryState& state) {
    DbCursor* cursor = state.cursor();
    if (!cursor) return -1;
    dvr::MutexLock openLock(state.openLock());
    if (!cursor->Open(query)) return -1;
    if (cursor->RecordCount() == 0) return 0;
    cursor->MoveFirst();
    return cursor->RecordCount();
  });
}

extern "C" DVR_EXPORT int DBGetStrItem(const char* column, char* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](DbCursor& cursor) {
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
  return ReadOpenCursor([&](DbCursor& cursor) { return cursor.GetInteger(column, *target); });
}

extern "C" DVR_EXPORT int DBGetBoolItem(const char* column, uint8_t* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](DbCursor& cursor) {
    bool flag = false;
    if (!cursor.GetBoolean(column, flag)) return false;
    *target = flag ? 1 : 0;
    return true;
  });
}

extern "C" DVR_EXPORT int DBGetTimeItem(const char* column, SYSTEMTIME* target) {
  if (!column || !target) return 0;
  return ReadOpenCursor([&](DbCursor& cursor) {
    const std::optional<DbValue> value = cursor.GetValue(column);
    const ledgerly::DateTime* time = value ? std::get_if<ledgerly::DateTime>(&*value) : nullptr;
    if (!time) return false;
    *target = ledgerly::ToSystemTime(*time);
    return true;
  });
}

extern "C" DVR_EXPORT int DBMoveNext(void) {
  return ReadOpenCursor([](DbCursor& cursor) { return cursor.MoveNext(); });
}

extern "C" DVR_EXPORT void DBCloseTable(void) {
  WithLibrary([](LibraryState& state) {
    if (DbCursor* cursor = state.cursor()) cursor->Close();
  });
}

extern "C" DVR_EXPORT int DBDeleteAllRecords(const char* tableName) {
  if (!tableName) return 0;
  return WithLibrary(0, [&](LibraryState& state) {
    // The name goes into the statement unquoted: only a plain name may.
    if (ledgerly::IsPlainIdentifier(tableName)) {
      state.connection().Execute(std::string("DELETE * FROM ") + tableName);
    }
    return 1;
  });
}

extern "C" DVR_EXPORT void DBBeginTransaction(void) {
  WithLibrary([](LibraryState& state) { state.connection().BeginTransaction(); });
}

extern "C" DVR_EXPORT void DBCommitTransaction(void) {
  WithLibrary([](LibraryState& state) { state.connection().CommitTransaction(); });
}
