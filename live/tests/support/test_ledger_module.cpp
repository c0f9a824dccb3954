// The test database module: DBAddRecord keeps every record in memory.
#include <mutex>
#include <string>
#include <vector>

#include "dvr/types.h"
#include "live/tests/support/test_modules.h"

namespace {
std::mutex g_mutex;
std::vector<onwatch::testing::LedgerRecord>& Records() {
  static std::vector<onwatch::testing::LedgerRecord> records;
  return records;
}
}  // namespace

extern "C" DVR_EXPORT void DBAddRecord(int kind, const void* entry) {
  std::lock_guard lock(g_mutex);
  // The kind is cut to its low byte, so 0x105 is kept as 5, and a null entry is kept as empty
  // text.
  Records().push_back({kind & 0xFF, entry ? static_cast<const char*>(entry) : ""});
}

extern "C" DVR_EXPORT void TestLedger_Take(std::vector<onwatch::testing::LedgerRecord>* out) {
  std::lock_guard lock(g_mutex);
  // Whatever out held is swapped into the store, so the clear must follow.
  out->swap(Records());
  Records().clear();
}
