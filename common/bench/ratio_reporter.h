// How every benchmark program reports: Google Benchmark's usual table, then
// figures of its own computed from the runs of the same invocation (ratios of
// a candidate to its baseline, rates per item). It measures; it never judges.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dvr::bench {

// What one benchmark measured.
struct Figure {
  double secondsPerIteration = 0;  // real time
  double nanoseconds = 0;          // real time per iteration as the table shows it, in ns
  std::map<std::string, double> counters;
};

// The figures of a run, by benchmark name ("BM_Read/hasEnd:1",
// "BM_Sessions/real_time/threads:4") or, for a benchmark without arguments, by
// its function name alone ("BM_DBAddRecord"). A name that did not run has
// all-zero figures.
class Figures {
 public:
  const Figure& operator[](const std::string& name) const {
    static const Figure kNone;
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    if (auto it = byFunction_.find(name); it != byFunction_.end()) return it->second;
    return kNone;
  }
  double Counter(const std::string& name, const std::string& counter) const {
    const auto& counters = (*this)[name].counters;
    auto it = counters.find(counter);
    return it == counters.end() ? 0 : it->second;
  }

  void Add(const benchmark::BenchmarkReporter::Run& run) {
    Figure figure;
    figure.secondsPerIteration = run.iterations > 0 ? run.real_accumulated_time / run.iterations : 0;
    figure.nanoseconds = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
    for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
    byName_[run.benchmark_name()] = figure;
    byFunction_[run.run_name.function_name] = std::move(figure);
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }

  std::map<std::string, Figure> byName_;
  std::map<std::string, Figure> byFunction_;
};

// Prints the table as it goes and, at the end, what report prints from the
// figures of every iteration run that did not fail.
class FigureReporter : public benchmark::ConsoleReporter {
 public:
  using Report = std::function<void(const Figures&)>;
  explicit FigureReporter(Report report) : report_(std::move(report)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) figures_.Add(run);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    report_(figures_);
  }

 private:
  Report report_;
  Figures figures_;
};

// A candidate against its baseline from the same run, printed as the
// candidate's speed relative to the baseline's (above 1: faster).
struct Comparison {
  std::string label;
  std::string candidate;  // benchmark names
  std::string baseline;
};

inline void PrintComparisons(const Figures& figures, const std::vector<Comparison>& comparisons) {
  for (const Comparison& c : comparisons) {
    const double candidate = figures[c.candidate].secondsPerIteration;
    const double baseline = figures[c.baseline].secondsPerIteration;
    if (candidate <= 0 || baseline <= 0) continue;
    std::printf("%s: %s %.4g s, %s %.4g s per iteration; speed ratio %.2f\n", c.label.c_str(), c.candidate.c_str(),
                candidate, c.baseline.c_str(), baseline, baseline / candidate);
  }
}

// The whole main of a benchmark program that needs nothing around the runs.
inline int RunAndReport(int argc, char** argv, FigureReporter::Report report) {
  benchmark::Initialize(&argc, argv);
  FigureReporter reporter(std::move(report));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

inline int RunWithComparisons(int argc, char** argv, std::vector<Comparison> comparisons) {
  return RunAndReport(argc, argv, [&](const Figures& figures) { PrintComparisons(figures, comparisons); });
}

}  // namespace dvr::bench
