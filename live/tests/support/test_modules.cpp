#include "live/tests/support/test_modules.h"

#include <stdexcept>

#include "dvr/platform.h"

namespace onwatch::testing {

namespace {
HMODULE Load(const char* name) {
  const std::string path = std::string(ONWATCH_TEST_MODULE_DIR) + "/" + name;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) throw std::runtime_error("cannot load " + path);
  return module;
}
template <typename T>
void Take(HMODULE module, const char* name, std::vector<T>* out) {
  auto take = reinterpret_cast<void (*)(std::vector<T>*)>(GetProcAddress(module, name));
  if (take != nullptr) take(out);
}
}  // namespace

HMODULE TestLedgerModule() {
  static HMODULE module = Load("OnwatchTestLedger.dll");
  return module;
}
HMODULE TestRecorderModule() {
  static HMODULE module = Load("OnwatchTestRecorder.dll");
  return module;
}

std::vector<LedgerRecord> TakeLedgerRecords() {
  std::vector<LedgerRecord> records;
  Take(TestLedgerModule(), "TestLedger_Take", &records);
  return records;
}
std::vector<RecorderCall> TakeRecorderCalls() {
  std::vector<RecorderCall> calls;
  Take(TestRecorderModule(), "TestRecorder_Take", &calls);
  return calls;
}

}  // namespace onwatch::testing
