// The large tables of the log database benchmarks: a RECORDLOG of 1M or 3M
// rows, each row's recording a sparse file of 2048 bytes that exists (so that
// maintenance keeps every row), a third of the IDs one above their place (so
// that renumbering has work). Made once, by `ledgerly-db create` and bulk
// inserts, and kept in the benchmark build folder: making them takes minutes.
#pragma once

#include <string>

#include "common/testing/temp_folder.h"

namespace ledgerly::bench {

inline constexpr int kMillion = 1'000'000;

// The table of that many rows, made when it is not there yet.
const std::string& LargeTable(int rows);

// A copy of a large table under the name the library opens, in a fresh
// folder beside the tables, for benchmarks that open or change it.
class TableCopy {
 public:
  explicit TableCopy(int rows);
  ~TableCopy();
  TableCopy(const TableCopy&) = delete;
  TableCopy& operator=(const TableCopy&) = delete;

  // The folder, ending with '/', as DBDllInitial takes it.
  const std::string& folder() const { return folder_; }
  // Copies the table over again (call with the library closed).
  void Refresh() const;

 private:
  std::string pristine_;
  std::string folder_;
};

}  // namespace ledgerly::bench
