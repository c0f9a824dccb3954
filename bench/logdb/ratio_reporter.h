// Prints Google Benchmark's usual table, then each comparison of a candidate
// with its baseline from the same run, as the candidate's speed relative to
// the baseline's (above 1: faster). It measures; it does not judge.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace ledgerly::bench {

struct Comparison {
  std::string label;
  std::string candidate;  // benchmark function names
  std::string baseline;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Comparison> comparisons) : comparisons_(std::move(comparisons)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        secondsPerIteration_[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Comparison& c : comparisons_) {
      const double candidate = secondsPerIteration_[c.candidate];
      const double baseline = secondsPerIteration_[c.baseline];
      if (candidate <= 0 || baseline <= 0) continue;
      std::printf("%s: %s %.4g s, %s %.4g s per iteration; speed ratio %.2f\n", c.label.c_str(), c.candidate.c_str(),
                  candidate, c.baseline.c_str(), baseline, baseline / candidate);
    }
  }

 private:
  std::vector<Comparison> comparisons_;
  std::map<std::string, double> secondsPerIteration_;
};

inline int RunWithRatios(int argc, char** argv, std::vector<Comparison> comparisons) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(comparisons));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace ledgerly::bench
