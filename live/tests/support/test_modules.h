// The database and recorder modules of the tests: small shared libraries that
// export what the live library resolves by name (DBAddRecord; RecInitial,
// Get_BitsImage_Handle, IsRecording, UpdateTitle) and record each call.
#pragma once

#include <string>
#include <vector>

#include "dvr/types.h"

namespace onwatch::testing {

struct LedgerRecord {
  int kind;
  std::string address;
};

struct RecorderCall {
  std::string function;
  int session;
  std::string text1;  // device address / title
  std::string text2;  // recording name
  int mode;
};

// Loads the two modules (LoadLibraryA), so that their handles can be given to LiveDllInitial.
HMODULE TestLedgerModule();
HMODULE TestRecorderModule();

std::vector<LedgerRecord> TakeLedgerRecords();
std::vector<RecorderCall> TakeRecorderCalls();

}  // namespace onwatch::testing
