// Reading a whole table through the library's cursor.
#include "bench/logdb/cursor_read.h"

namespace ledgerly::bench {

int ReadFourColumnsOfEveryRow(const char* query, RecordLogColumns& last) {
  const int rows = DBOpenTable(query);
  for (int i = 0; i < rows; ++i) {
    DBGetIntItem("ID", &last.id);
    DBGetTimeItem("StartTime", &last.startTime);
    DBGetStrItem("IP", last.ip);
    DBGetStrItem("FileURL", last.fileUrl);
    DBMoveNext();
  }
  DBCloseTable();
  return rows;
}

}  // namespace ledgerly::bench
