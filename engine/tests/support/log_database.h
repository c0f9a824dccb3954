// The log database library as a host loads it, on a database file made by
// its own tool in a folder of the test's: the exports the tests log and read with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dvr/ledgerly.h"
#include "dvr/platform.h"

namespace dvrengine::testing {

class LogDatabase {
 public:
  explicit LogDatabase(const std::string& folder);
  ~LogDatabase();
  LogDatabase(const LogDatabase&) = delete;
  LogDatabase& operator=(const LogDatabase&) = delete;

  HMODULE module() const { return module_; }
  // Logs a download as a host does; its row's ID.
  int32_t AddDownload(const std::string& path);
  // Logs a recording as the recorder module does.
  void AddRecording(const std::string& path);
  // (text column, boolean column) of every row of table, in ID order.
  std::vector<std::pair<std::string, int>> Rows(const std::string& table, const char* text, const char* flag);

 private:
  template <class Function>
  Function Get(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }
  HMODULE module_ = nullptr;
};

}  // namespace dvrengine::testing
