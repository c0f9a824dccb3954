// The test modules seen from a test: the recorder module the library loads
// by its module name, and the database module whose handle the test passes.
#pragma once

#include <string>
#include <vector>

#include "dvr/platform.h"

namespace rewindor_test {

// The test recorder module, loaded the way the library loads it (so both
// share one instance).
class RecorderControl {
 public:
  RecorderControl();
  ~RecorderControl();
  bool Loaded() const { return module_ != nullptr; }
  void SetRecording(int slotIndex, const std::string& path) const;
  int Calls() const;

 private:
  HMODULE module_;
};

struct Statement {
  std::string text;
  int flush;
  friend bool operator==(const Statement&, const Statement&) = default;
};

class TestDatabase {
 public:
  TestDatabase();
  ~TestDatabase();
  HMODULE module() const { return module_; }
  std::vector<Statement> Take() const;

 private:
  HMODULE module_;
};

}  // namespace rewindor_test
