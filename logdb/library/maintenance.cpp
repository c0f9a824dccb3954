// The maintenance run of DBRearrange and the time it stores.
#include "logdb/library/maintenance.h"

#include <optional>
#include <string>
#include <vector>

#include "logdb/library/recording_check.h"
#include "logdb/library/renumbering.h"
#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

constexpr size_t kBatchRows = 4096;

// Leaves the newest kEventLogLimit rows (highest IDs) of LOG: the rows below
// the ID of the oldest row kept go, a batch at a time.
void TrimEventLog(LibraryState& state, TableCursor& cursor) REQUIRES(state.cursorLock()) {
  std::optional<std::int32_t> oldestKept;
  // Counted first, without sorting; sorted only when rows must go.
  if (cursor.Open("SELECT ID FROM log") && cursor.RecordCount() > kEventLogLimit) {
    const int oldest = cursor.RecordCount() - kEventLogLimit;
    cursor.Close();
    if (cursor.Open("SELECT ID FROM log ORDER BY ID LIMIT 1 OFFSET " + std::to_string(oldest))) {
      std::int32_t id = 0;
      if (!cursor.IsAtEnd() && cursor.GetInteger("ID", id)) oldestKept = id;
    }
  }
  cursor.Close();
  if (!oldestKept) return;

  const std::string_view columns[] = {"ID"};
  if (!cursor.OpenRowScan("log", columns, "ID < " + std::to_string(*oldestKept))) return;
  std::vector<RowIdentity> rows;
  auto flush = [&] {
    if (rows.empty()) return;
    dvr::LockGuard lock(state.writeLock());
    state.connection().DeleteRows("log", rows);
    rows.clear();
  };
  for (; !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    if (const std::optional<RowIdentity> row = cursor.CurrentRow()) rows.push_back(*row);
    if (rows.size() >= kBatchRows) flush();
  }
  flush();
  cursor.Close();
}

}  // namespace

int Rearrange(LibraryState& state, bool full, const SYSTEMTIME& now) {
  dvr::LockGuard lock(state.cursorLock());
  TableCursor* cursor = state.cursor();
  if (!cursor) return 0;
  cursor->Close();

  TrimEventLog(state, *cursor);
  Renumber(state, *cursor, "log", LogCounter::kEvent);
  if (full) Renumber(state, *cursor, "recordlog", LogCounter::kRecord);
  Renumber(state, *cursor, "addressbook", LogCounter::kAddressBook);
  if (!full) return 0;
  Renumber(state, *cursor, "downloadlog", LogCounter::kDownload);
  Renumber(state, *cursor, "MissObjlog", LogCounter::kMissObject);
  CheckRecordingFiles(state, *cursor);
  if (state.stopping()) return 0;
  std::string update = "UPDATE ArrangeTime SET LastArrangeTime=#";
  update += StatementDateTime(now);
  update += '#';
  dvr::LockGuard writeLock(state.writeLock());
  return state.connection().Execute(update) ? 1 : 0;
}

int GetArrangeTime(LibraryState& state, SYSTEMTIME& target) {
  return WithCursor(state, 0, [&](TableCursor& cursor) {
    if (!cursor.Open("SELECT * FROM ArrangeTime")) return 0;
    if (cursor.IsAtEnd()) {
      cursor.Close();
      return 0;
    }
    target = SYSTEMTIME{};
    if (const std::optional<DbValue> value = cursor.GetValue("LastArrangeTime")) {
      if (const DateTime* time = std::get_if<DateTime>(&*value)) target = ToSystemTime(*time);
    }
    cursor.Close();
    return 1;
  });
}

}  // namespace ledgerly
