// The maintenance run of DBRearrange and the time it stores.
#include "logdb/library/maintenance.h"

#include <optional>
#include <string>
#include <vector>

#include "logdb/library/maintenance_batch.h"
#include "logdb/library/maintenance_on_server.h"
#include "logdb/library/recording_check.h"
#include "logdb/library/renumbering.h"
#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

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
  MaintenanceBatch batch(state, "log");
  for (; !cursor.IsAtEnd() && !state.stopping(); cursor.MoveNext()) {
    if (const std::optional<RowIdentity> row = cursor.CurrentRow()) batch.Delete(*row);
  }
  batch.Flush();
  cursor.Close();
}

}  // namespace

namespace {

// The batches of the run on the disk before it returns.
class SyncAtEnd {
 public:
  explicit SyncAtEnd(LibraryState& state) : state_(state) {}
  ~SyncAtEnd() {
    dvr::LockGuard lock(state_.writeLock());
    state_.connection().SyncLog();
  }
  SyncAtEnd(const SyncAtEnd&) = delete;
  SyncAtEnd& operator=(const SyncAtEnd&) = delete;

 private:
  LibraryState& state_;
};

}  // namespace

int Rearrange(LibraryState& state, bool full, const SYSTEMTIME& now) {
  dvr::LockGuard lock(state.cursorLock());
  TableCursor* cursor = state.cursor();
  if (!cursor) return 0;
  cursor->Close();
  {
    dvr::LockGuard writeLock(state.writeLock());
    if (state.connection().OnServer()) return RearrangeOnServer(state, full, now);
  }
  const SyncAtEnd sync(state);

  TrimEventLog(state, *cursor);
  Renumber(state, *cursor, "log", LogCounter::kEvent);
  if (full) {
    // The file check comes after the renumbering in effect: it sees each row
    // as the renumbering read it, and the places it hands out count the rows
    // the check then deletes (the gaps close at the next run).
    RecordingFileCheck check;
    Renumber(state, *cursor, "recordlog", LogCounter::kRecord, &check);
  }
  Renumber(state, *cursor, "addressbook", LogCounter::kAddressBook);
  if (!full) return 0;
  Renumber(state, *cursor, "downloadlog", LogCounter::kDownload);
  Renumber(state, *cursor, "MissObjlog", LogCounter::kMissObject);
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
