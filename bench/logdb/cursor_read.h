// The read of a whole table through the library's cursor that the large-table
// benchmarks time: four columns of every row of a RECORDLOG query.
#pragma once

#include <cstdint>

#include "dvr/ledgerly.h"

namespace ledgerly::bench {

// The last row's values, kept so that the reads cannot be left out.
struct RecordLogColumns {
  int32_t id = 0;
  SYSTEMTIME startTime{};
  char ip[64] = {};
  char fileUrl[512] = {};
};

// Opens the query, reads ID, StartTime, IP and FileURL of every row and
// closes the table; the row count DBOpenTable returned.
int ReadFourColumnsOfEveryRow(const char* query, RecordLogColumns& last);

}  // namespace ledgerly::bench
