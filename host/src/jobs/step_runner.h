// A job of several steps - the demo - run one step at a time: each step's
// outcome and time kept, a failed step's reason shown, the steps that need
// it skipped, and a summary of every step at the end.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/src/report/reporter.h"

namespace dvrview {

class StepRunner {
 public:
  explicit StepRunner(Reporter& reporter);

  // Runs body unless an earlier step that later ones need failed; body
  // returns a one-line account of what happened and throws HostError (or
  // any exception) on failure. needed: later steps cannot run without it.
  // True when the step ran and succeeded.
  bool Run(const std::string& name, const std::function<std::string()>& body, bool needed = true);

  bool allSucceeded() const;
  // Prints the summary of every step and the total time.
  void Summarise() const;

 private:
  struct Outcome {
    std::string name;
    enum class State { kSucceeded, kFailed, kSkipped } state;
    std::string detail;
    double seconds = 0;
  };
  Reporter& reporter_;
  std::vector<Outcome> outcomes_;
  bool blocked_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace dvrview
