// The test database module (libDvrTestDatabase.so in the test modules
// folder): DBAddRecord and DBExecuteSQL keep every call for the test.
#include <mutex>
#include <string>
#include <vector>

#include "common/testing/test_modules.h"
#include "dvr/types.h"

using dvr::testing::LedgerRecord;
using dvr::testing::Statement;

namespace {

// Keeps copies of the database calls in one mutex-guarded store until a test takes them. The two
// DB functions append to separate lists, so the order between a record and a statement is not
// kept.
struct Kept {
  std::mutex mutex;
  std::vector<LedgerRecord> records;
  std::vector<Statement> statements;
};

Kept& State() {
  static Kept kept;
  return kept;
}

}  // namespace

extern "C" {

DVR_EXPORT void DBAddRecord(int kind, const void* entry) {
  std::lock_guard lock(State().mutex);
  // Just the low byte of kind is stored: 0x102 becomes 2.
  State().records.push_back({kind & 0xFF, entry ? static_cast<const char*>(entry) : ""});
}

DVR_EXPORT void DBExecuteSQL(const char* statement, int flush) {
  std::lock_guard lock(State().mutex);
  State().statements.push_back({statement ? statement : "", flush});
}

DVR_EXPORT void TEST_DatabaseTakeRecords(std::vector<LedgerRecord>* out) {
  std::lock_guard lock(State().mutex);
  // The swap leaves the caller's old elements in the store, so the clear must follow it.
  out->swap(State().records);
  State().records.clear();
}

DVR_EXPORT void TEST_DatabaseTakeStatements(std::vector<Statement>* out) {
  std::lock_guard lock(State().mutex);
  out->swap(State().statements);
  State().statements.clear();
}

}  // extern "C"
