// Loading the test modules and reading what they kept.
#include "common/testing/test_modules.h"

#include <stdexcept>

namespace dvr::testing {
namespace {

// A failed load throws, and both constructors call this in their initializer lists, so an object
// whose module_ is null never comes to exist.
HMODULE Load(const char* fileName) {
  const std::string path = TestModuleFolder() + "/" + fileName;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) throw std::runtime_error("cannot load " + path);
  return module;
}

// Function is the whole pointer type and nothing checks it against the export: the type written at
// each call must match the module's own definition.
template <class Function>
Function Resolve(HMODULE module, const char* name) {
  auto function = reinterpret_cast<Function>(GetProcAddress(module, name));
  if (function == nullptr) throw std::runtime_error(std::string("the test module has no ") + name);
  return function;
}

}  // namespace

std::string TestModuleFolder() { return DVR_TEST_MODULE_DIR; }

TestRecorderModule::TestRecorderModule() : module_(Load("libCapturo.so")) {
  // The library may already be loaded in this process and hold state from an earlier object, so
  // loading alone does not give a fresh start.
  Resolve<void (*)()>(module_, "TEST_RecorderReset")();
}

TestRecorderModule::~TestRecorderModule() { FreeLibrary(module_); }

std::vector<RecorderCall> TestRecorderModule::TakeCalls() const {
  std::vector<RecorderCall> calls;
  // The module fills the caller's vector directly, so both sides must be built with the same
  // RecorderCall and std::vector layout.
  Resolve<void (*)(std::vector<RecorderCall>*)>(module_, "TEST_RecorderTakeCalls")(&calls);
  return calls;
}

void TestRecorderModule::SetRecording(int session, int answer) const {
  Resolve<void (*)(int, int)>(module_, "TEST_RecorderSetRecording")(session, answer);
}

void TestRecorderModule::SetFile(int slotIndex, const std::string& path) const {
  Resolve<void (*)(int, const char*)>(module_, "TEST_RecorderSetFile")(slotIndex, path.c_str());
}

int TestRecorderModule::FileNameCalls() const { return Resolve<int (*)()>(module_, "TEST_RecorderFileNameCalls")(); }

TestDatabaseModule::TestDatabaseModule() : module_(Load("libDvrTestDatabase.so")) {
  // The results are dropped on purpose: taking the kept calls is what clears them.
  TakeRecords();
  TakeStatements();
}

TestDatabaseModule::~TestDatabaseModule() { FreeLibrary(module_); }

std::vector<LedgerRecord> TestDatabaseModule::TakeRecords() const {
  std::vector<LedgerRecord> records;
  Resolve<void (*)(std::vector<LedgerRecord>*)>(module_, "TEST_DatabaseTakeRecords")(&records);
  return records;
}

std::vector<Statement> TestDatabaseModule::TakeStatements() const {
  std::vector<Statement> statements;
  Resolve<void (*)(std::vector<Statement>*)>(module_, "TEST_DatabaseTakeStatements")(&statements);
  return statements;
}

}  // namespace dvr::testing
