// The live tests' handles on the shared test modules.
#include "live/tests/support/test_modules.h"

namespace onwatch::testing {
namespace {

// Constructed on first use and kept until the program ends, so the handle given out and the
// records read back belong to one and the same module object.
const dvr::testing::TestDatabaseModule& Ledger() {
  static const dvr::testing::TestDatabaseModule module;
  return module;
}

const dvr::testing::TestRecorderModule& Recorder() {
  static const dvr::testing::TestRecorderModule module;
  return module;
}

}  // namespace

HMODULE TestLedgerModule() { return Ledger().handle(); }
HMODULE TestRecorderModule() { return Recorder().handle(); }

// Goes through the same static object as TestLedgerModule, so either may be called first.
std::vector<LedgerRecord> TakeLedgerRecords() { return Ledger().TakeRecords(); }
std::vector<RecorderCall> TakeRecorderCalls() { return Recorder().TakeCalls(); }

void SetRecording(int session, int answer) { Recorder().SetRecording(session, answer); }

}  // namespace onwatch::testing
