// A database module for the playback tests: its DBExecuteSQL keeps every
// statement it is given, and TEST_ exports hand them to the test.
#include <mutex>
#include <string>
#include <vector>

#include "dvr/types.h"

namespace {
std::mutex mutex;
std::vector<std::string> statements;
std::vector<int> flushes;
}  // namespace

extern "C" {

DVR_EXPORT void DBExecuteSQL(const char* statement, int flush) {
  std::lock_guard lock(mutex);
  statements.emplace_back(statement ? statement : "");
  flushes.push_back(flush);
}

DVR_EXPORT int TEST_StatementCount(void) {
  std::lock_guard lock(mutex);
  return static_cast<int>(statements.size());
}

// The statement's text, valid until the next call into this module.
DVR_EXPORT const char* TEST_Statement(int k) {
  std::lock_guard lock(mutex);
  return k >= 0 && k < static_cast<int>(statements.size()) ? statements[static_cast<size_t>(k)].c_str() : nullptr;
}

DVR_EXPORT int TEST_StatementFlush(int k) {
  std::lock_guard lock(mutex);
  return k >= 0 && k < static_cast<int>(flushes.size()) ? flushes[static_cast<size_t>(k)] : -1;
}

DVR_EXPORT void TEST_ClearStatements(void) {
  std::lock_guard lock(mutex);
  statements.clear();
  flushes.clear();
}

}  // extern "C"
