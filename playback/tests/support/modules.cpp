// Access to the test modules.
#include "playback/tests/support/modules.h"

#include "dvr/recorder_module.h"

namespace rewindor_test {

namespace {
// Loads the recorder and database test modules and drives them through exports looked up by name
// on each call. The constructors reset what earlier tests left in the module, and the destructors
// release the handle. When a module or export is missing, calls do nothing or return an empty list
// or -1 instead of crashing.
template <class Function>
Function Resolve(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(GetProcAddress(module, name)) : nullptr;
}
}  // namespace

RecorderControl::RecorderControl() : module_(LoadLibraryA(DVR_RECORDER_MODULE_NAME)) {
  if (auto reset = Resolve<void (*)()>(module_, "TEST_RecorderReset")) reset();
}

RecorderControl::~RecorderControl() {
  if (module_) FreeLibrary(module_);
}

void RecorderControl::SetRecording(int slotIndex, const std::string& path) const {
  if (auto set = Resolve<void (*)(int, const char*)>(module_, "TEST_RecorderSetFile")) set(slotIndex, path.c_str());
}

int RecorderControl::Calls() const {
  auto calls = Resolve<int (*)()>(module_, "TEST_RecorderCalls");
  return calls ? calls() : -1;
}

TestDatabase::TestDatabase() : module_(LoadLibraryA(REWINDOR_TEST_DATABASE_MODULE)) {
  if (auto clear = Resolve<void (*)()>(module_, "TEST_ClearStatements")) clear();
}

TestDatabase::~TestDatabase() {
  if (module_) FreeLibrary(module_);
}

// Copies each text into a string before clearing, so the result does not depend on the module's
// storage. If one of the four exports is missing, nothing is read or cleared.
std::vector<Statement> TestDatabase::Take() const {
  auto count = Resolve<int (*)()>(module_, "TEST_StatementCount");
  auto text = Resolve<const char* (*)(int)>(module_, "TEST_Statement");
  auto flush = Resolve<int (*)(int)>(module_, "TEST_StatementFlush");
  auto clear = Resolve<void (*)()>(module_, "TEST_ClearStatements");
  std::vector<Statement> statements;
  if (!count || !text || !flush || !clear) return statements;
  for (int k = 0, n = count(); k < n; ++k) statements.push_back({text(k), flush(k)});
  clear();
  return statements;
}

}  // namespace rewindor_test
