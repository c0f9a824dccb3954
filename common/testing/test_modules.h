// The test recorder and database modules, seen from a test. Each module is a
// small shared library (built into the test modules folder) that exports what
// the libraries resolve by name and keeps every call, so that a test reads
// what a library asked of it:
//   recorder module (libCapturo.so): RecInitial, Get_BitsImage_Handle,
//     IsRecording, UpdateTitle, GetFileName;
//   database module (libDvrTestDatabase.so): DBAddRecord, DBExecuteSQL.
// A module's calls are kept per process; constructing an object loads the
// module (one more reference) and forgets what earlier calls left behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvr/platform.h"

namespace dvr::testing {

// One call of a recorder export.
struct RecorderCall {
  std::string function;
  int session = 0;                      // or play slot index (GetFileName)
  std::string text1;                    // device address / title
  std::string text2;                    // recording name
  int mode = 0;                         // recording mode (RecInitial)
  const void* recordingData = nullptr;  // Get_BitsImage_Handle: what it was handed
  uint8_t dataKind = 0;                 //   the bits record's data kind
  uint8_t stateA = 0;                   //   the two recording state bytes
  uint8_t stateB = 0;
};

// One DBAddRecord call: its kind (low byte) and entry text.
struct LedgerRecord {
  int kind;
  std::string address;
};

// One DBExecuteSQL call.
struct Statement {
  std::string text;
  int flush;
  friend bool operator==(const Statement&, const Statement&) = default;
};

// The folder of the test modules.
std::string TestModuleFolder();

class TestRecorderModule {
 public:
  // Loads the module by its full path; every answer back to its default
  // (IsRecording 0, GetFileName: nothing recorded), no calls kept.
  TestRecorderModule();
  ~TestRecorderModule();
  TestRecorderModule(const TestRecorderModule&) = delete;
  TestRecorderModule& operator=(const TestRecorderModule&) = delete;

  HMODULE handle() const { return module_; }
  // The calls since the last Take (GetFileName calls are only counted).
  std::vector<RecorderCall> TakeCalls() const;
  // What IsRecording(session) answers from now on.
  void SetRecording(int session, int answer) const;
  // The file GetFileName names for play slot index 1..16; empty: none.
  void SetFile(int slotIndex, const std::string& path) const;
  // How many times GetFileName was called.
  int FileNameCalls() const;

 private:
  HMODULE module_;
};

class TestDatabaseModule {
 public:
  // Loads the module by its full path and forgets every call kept so far.
  TestDatabaseModule();
  ~TestDatabaseModule();
  TestDatabaseModule(const TestDatabaseModule&) = delete;
  TestDatabaseModule& operator=(const TestDatabaseModule&) = delete;

  HMODULE handle() const { return module_; }
  std::vector<LedgerRecord> TakeRecords() const;
  std::vector<Statement> TakeStatements() const;

 private:
  HMODULE module_;
};

}  // namespace dvr::testing
