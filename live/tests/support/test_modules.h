// The shared test database and recorder modules (common/testing/) as the live
// tests use them: loaded once per test program, their handles given to
// LiveDllInitial, and what the library asked of them read back.
#pragma once

#include <vector>

#include "common/testing/test_modules.h"
#include "dvr/types.h"

namespace onwatch::testing {

using dvr::testing::LedgerRecord;
using dvr::testing::RecorderCall;

HMODULE TestLedgerModule();
HMODULE TestRecorderModule();

// The DBAddRecord calls / recorder calls since the last Take.
std::vector<LedgerRecord> TakeLedgerRecords();
std::vector<RecorderCall> TakeRecorderCalls();

// The recorder module's IsRecording answer for session from now on (0 until set).
void SetRecording(int session, int answer);

}  // namespace onwatch::testing
