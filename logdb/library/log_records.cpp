// DBAddRecord's rows and DBAppendRecord's recordtime rows.
#include "logdb/library/log_records.h"

#include <limits>

#include "logdb/library/entry_text.h"
#include "logdb/library/record_statements.h"
#include "common/ascii.h"

namespace ledgerly {

void AddRecord(LibraryState& state, int kind, const void* entry, const SYSTEMTIME& now) {
  kind &= 0xFF;
  const std::optional<LogCounter> counter = CounterOfKind(kind);
  if (!counter) return;
  if (kind == DVR_LOG_MISSING_OBJECT && state.version() < kMissObjectTableVersion) return;

  std::int32_t& next = CounterValue(state.counters(), *counter);
  const std::int32_t id = next;
  // A counter never wraps; at the top it stays, and the next maintenance run
  // renumbers the table.
  if (next < std::numeric_limits<std::int32_t>::max()) ++next;

  WriteGroup group(state.connection());
  state.connection().Execute(RecordInsert(kind, entry, id, now));
  state.ExecuteWithFlush(CounterUpdate(*counter, next), true);
}

int AppendRecord(LibraryState& state, std::string_view name, const DvrRecordTimeEntry& entry) {
  DbCursor* cursor = state.cursor();
  if (!cursor || !cursor->IsOpen()) return 0;
  constexpr std::string_view kTable = "recordtime";
  if (name.size() > kTable.size() || !dvr::EqualsIgnoringCase(name, kTable.substr(0, name.size()))) return 0;
  if (!cursor->AddNew()) return 0;
  cursor->SetInteger("id", entry.id);
  cursor->SetText("IP", FieldText(entry.address));
  cursor->SetInteger("type", entry.type);
  cursor->SetInteger("method", entry.method);
  cursor->SetDateTime("starttime", entry.start);
  cursor->SetDateTime("endtime", entry.end);
  return cursor->Update() ? 1 : 0;
}

}  // namespace ledgerly
