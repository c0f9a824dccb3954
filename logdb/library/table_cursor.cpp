// Opening the library's cursor on the source that shows what it must.
#include "logdb/library/table_cursor.h"

namespace ledgerly {

bool TableCursor::Open(std::string_view query) {
  Close();
  {
    // Decided under the writer lock, which is released before a snapshot's
    // rows are counted: a host transaction that begins right after has
    // written nothing yet that the snapshot could miss.
    dvr::LockGuard lock(writeLock_);
    if (connection_.InHostTransaction()) return cursor_.Open(query, ReadSource::kWriter);
  }
  return cursor_.Open(query, ReadSource::kSnapshot);
}

bool TableCursor::OpenRowScan(std::string_view table, std::span<const std::string_view> columns,
                              std::string_view filter) {
  Close();
  {
    dvr::LockGuard lock(writeLock_);
    if (connection_.InHostTransaction()) return cursor_.OpenRowScan(table, columns, filter, ReadSource::kWriter);
  }
  return cursor_.OpenRowScan(table, columns, filter, ReadSource::kSnapshot);
}

void TableCursor::HoldSnapshot(bool hold) {
  Close();
  cursor_.HoldSnapshot(hold);
}

}  // namespace ledgerly
