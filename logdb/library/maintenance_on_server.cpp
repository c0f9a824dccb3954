// The maintenance run on the server as one transaction.
#include "logdb/library/maintenance_on_server.h"

#include <string>
#include <vector>

#include "logdb/library/maintenance.h"
#include "logdb/library/record_statements.h"
#include "logdb/sql/date_time_text.h"

namespace ledgerly {
namespace {

// The rows of table get their places in ID order as IDs, and the counter
// the place after the last.
void AddRenumbering(std::vector<std::string>& statements, const std::string& table, LogCounter counter) {
  // Rows are matched by _rowid_, not by ID, so rows that share an ID still get places of their
  // own: IDs 5, 5, 9 become 1, 2, 3. IS DISTINCT FROM also holds for a NULL ID, which a plain <>
  // would skip, and leaves rows already in place unwritten.
  statements.push_back("UPDATE " + table + " SET ID = numbered.place FROM (SELECT _rowid_ AS numbered_row, "
                       "row_number() OVER (ORDER BY CASE WHEN ID BETWEEN -2147483648 AND 2147483647 THEN ID "
                       "ELSE 0 END, _rowid_) AS place FROM " + table + ") AS numbered WHERE " + table +
                       "._rowid_ = numbered.numbered_row AND " + table + ".ID IS DISTINCT FROM numbered.place");
  // The places run from 1 to the row count, so count + 1 is the next free ID: 1 for an empty
  // table, 4 after three rows, and never above kExhaustedCounter.
  statements.push_back("UPDATE LogID SET " + std::string(CounterColumn(counter)) + " = (SELECT least(count(*) + 1, " +
                       std::to_string(kExhaustedCounter) + ") FROM " + table + ")");
}

}  // namespace

int RearrangeOnServer(LibraryState& state, bool full, const SYSTEMTIME& now) {
  // The offset of kEventLogLimit - 1 lands on the 1000th highest ID. With fewer rows the subquery
  // gives NULL, the comparison holds for no row and nothing is deleted.
  std::vector<std::string> statements = {
      "SELECT EventLogID FROM LogID FOR UPDATE",
      "DELETE FROM LOG WHERE ID < (SELECT ID FROM LOG ORDER BY ID DESC LIMIT 1 OFFSET " +
          std::to_string(kEventLogLimit - 1) + ")"};
  AddRenumbering(statements, "LOG", LogCounter::kEvent);
  if (full) AddRenumbering(statements, "RECORDLOG", LogCounter::kRecord);
  AddRenumbering(statements, "addressbook", LogCounter::kAddressBook);
  if (full) {
    AddRenumbering(statements, "downloadlog", LogCounter::kDownload);
    // The statements succeed or fail together, so one naming a table that the schema does not have
    // would undo the whole run.
    if (state.version() >= kMissObjectTableVersion) AddRenumbering(statements, "MissObjlog", LogCounter::kMissObject);
    statements.push_back("UPDATE ArrangeTime SET LastArrangeTime = #" + StatementDateTime(now) + "#");
  }
  const bool done = state.connection().ExecuteAsOne(statements);
  return done && full ? 1 : 0;
}

}  // namespace ledgerly
