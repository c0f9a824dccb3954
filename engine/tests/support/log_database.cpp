// Loading and reading the log database library.
#include "engine/tests/support/log_database.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace dvrengine::testing {

namespace {

// Makes a database file with the command-line tool, loads the library and calls its exports by
// name, each cast to the type its header declares. Rows are read through one sequence: open a
// query, get the items of the current row, move next, close the table. The open table is state
// inside the library rather than an object here, so each reader finishes its sequence before
// returning.
constexpr const char* kFile = "log.db";

}  // namespace

LogDatabase::LogDatabase(const std::string& folder) {
  // The quotes keep a folder name with spaces as one shell argument.
  const std::string create = std::string(LEDGERLY_DB_TOOL) + " create '" + folder + "' " + kFile;
  const int status = std::system(create.c_str());
  // The exit code means something only if the tool ended normally, so that is tested first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("no database: " + create);
  module_ = LoadLibraryA(LEDGERLY_LIBRARY);
  if (module_ == nullptr) throw std::runtime_error("no log database library");
  if (Get<decltype(&DBDllInitial)>("DBDllInitial")(folder.c_str(), kFile) != 1) {
    throw std::runtime_error("the database does not open");
  }
}

LogDatabase::~LogDatabase() {
  // The close function lives in the module, so it must run before the module is freed.
  Get<decltype(&DBDllClose)>("DBDllClose")();
  FreeLibrary(module_);
}

int32_t LogDatabase::AddDownload(const std::string& path) {
  DvrDownloadLogEntry entry{};
  GetLocalTime(&entry.logTime);
  entry.startTime = entry.logTime;
  std::strcpy(entry.address, "127.0.0.1");
  std::strcpy(entry.hostName, "dvrsim");
  std::strncpy(entry.filePath, path.c_str(), sizeof entry.filePath - 1);
  Get<decltype(&DBAddRecord)>("DBAddRecord")(DVR_LOG_DOWNLOAD, &entry);
  int32_t id = -1;
  const int count = Get<decltype(&DBOpenTable)>("DBOpenTable")("SELECT ID FROM downloadlog ORDER BY ID");
  for (int k = 0; k < count; ++k) {
    // Each row overwrites the last, so the highest ID remains: rows 1, 2 and 3 give 3. With no
    // rows the result stays -1.
    Get<decltype(&DBGetIntItem)>("DBGetIntItem")("ID", &id);
    Get<decltype(&DBMoveNext)>("DBMoveNext")();
  }
  Get<decltype(&DBCloseTable)>("DBCloseTable")();
  return id;
}

void LogDatabase::AddRecording(const std::string& path) {
  DvrRecordLogEntry entry{};
  GetLocalTime(&entry.startTime);
  std::strcpy(entry.address, "127.0.0.1");
  std::strncpy(entry.filePath, path.c_str(), sizeof entry.filePath - 1);
  Get<decltype(&DBAddRecord)>("DBAddRecord")(DVR_LOG_RECORDING_1, &entry);
}

std::vector<std::pair<std::string, int>> LogDatabase::Rows(const std::string& table, const char* text,
                                                            const char* flag) {
  std::vector<std::pair<std::string, int>> rows;
  const int count = Get<decltype(&DBOpenTable)>("DBOpenTable")(("SELECT * FROM " + table + " ORDER BY ID").c_str());
  for (int k = 0; k < count; ++k) {
    // Both values are reset for each row, so an item that is not filled in reads as empty or 0
    // rather than as the previous row's.
    char value[1024] = "";
    uint8_t set = 0;
    Get<decltype(&DBGetStrItem)>("DBGetStrItem")(text, value);
    Get<decltype(&DBGetBoolItem)>("DBGetBoolItem")(flag, &set);
    rows.emplace_back(value, set);
    Get<decltype(&DBMoveNext)>("DBMoveNext")();
  }
  Get<decltype(&DBCloseTable)>("DBCloseTable")();
  return rows;
}

}  // namespace dvrengine::testing
