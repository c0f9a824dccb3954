// The index range search on a day's index (86,400 records, one a second) in
// the page cache, beside two baselines in the same run: a reader that issues
// one 36-byte read per record and stops where the search stops, and a plain
// read of the whole file into memory (no scan can beat moving the bytes).
// Both searches stop at the same record; they differ only in how they read.
// Prints each figure and the two ratios; it measures, it does not judge.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/bench/ratio_reporter.h"
#include "common/index_search.h"
#include "common/recorded_files.h"
#include "common/tests/recording_bytes.h"
#include "common/testing/temp_folder.h"

namespace {

using dvr::testing::Time;

constexpr int kRecords = 86'400;

SYSTEMTIME SecondOfDay(int second) {
  return Time(2011, 4, 17, WORD(second / 3600), WORD(second / 60 % 60), WORD(second % 60));
}

// The range starts near the middle of the day.
const SYSTEMTIME kRangeStart = SecondOfDay(12 * 3600 + 17);
const SYSTEMTIME kRangeEnd = SecondOfDay(13 * 3600 + 17);

// The day's data file path; its index is written once and read once, so that
// every run finds it in the page cache.
const std::string& DataPath() {
  static dvr::testing::TempFolder folder;
  static const std::string path = [] {
    std::vector<uint8_t> index;
    index.reserve(size_t{kRecords} * dvr::testing::kIndexRecordSize);
    for (int i = 0; i < kRecords; ++i) dvr::testing::AppendIndexRecord(index, uint32_t(i) * 4096, SecondOfDay(i));
    folder.Write("day.idx", index);
    std::vector<char> warm(index.size());
    const int fd = open(folder.Path("day.idx").c_str(), O_RDONLY);
    if (fd < 0 || read(fd, warm.data(), warm.size()) != ssize_t(warm.size())) std::fprintf(stderr, "cannot read the index\n");
    close(fd);
    return folder.Path("day.qiv");
  }();
  return path;
}

std::string IndexPath() {
  char path[DVR_PATH_SIZE];
  dvr::IndexPathFor(DataPath().c_str(), path);
  return path;
}

void BM_FindIndexOffsets(benchmark::State& state) {
  const bool hasEnd = state.range(0) != 0;
  const std::string& data = DataPath();
  for (auto _ : state) {
    uint32_t start = 0, end = 0;
    benchmark::DoNotOptimize(dvr::FindIndexOffsets(data.c_str(), kRangeStart, hasEnd, kRangeEnd, &start, &end));
    benchmark::DoNotOptimize(start);
  }
}
BENCHMARK(BM_FindIndexOffsets)->ArgName("hasEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline 1: the same search, fed by one read call per record.
void BM_OneReadPerRecord(benchmark::State& state) {
  const bool hasEnd = state.range(0) != 0;
  const std::string index = IndexPath();
  for (auto _ : state) {
    const int fd = open(index.c_str(), O_RDONLY | O_CLOEXEC);
    uint8_t record[dvr::kIndexRecordSize];
    dvr::IndexRangeSearch search(kRangeStart, hasEnd, kRangeEnd);
    while (read(fd, record, sizeof record) == ssize_t(sizeof record) && search.Take(record)) {
    }
    close(fd);
    benchmark::DoNotOptimize(search.startOffset());
    benchmark::DoNotOptimize(search.endOffset());
  }
}
BENCHMARK(BM_OneReadPerRecord)->ArgName("hasEnd")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline 2: moving the whole file into memory, nothing else.
void BM_ReadWholeFile(benchmark::State& state) {
  const std::string index = IndexPath();
  std::vector<uint8_t> buffer(size_t{kRecords} * dvr::testing::kIndexRecordSize);
  for (auto _ : state) {
    const int fd = open(index.c_str(), O_RDONLY | O_CLOEXEC);
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMicrosecond);

// The ratios of the search to both baselines.
void PrintRatios(const dvr::bench::Figures& figures) {
  const double whole = figures["BM_ReadWholeFile"].nanoseconds / 1000;
  for (const char* range : {"hasEnd:0", "hasEnd:1"}) {
    const double us = figures[std::string("BM_FindIndexOffsets/") + range].nanoseconds / 1000;
    const double perRecord = figures[std::string("BM_OneReadPerRecord/") + range].nanoseconds / 1000;
    if (us <= 0 || perRecord <= 0 || whole <= 0) continue;
    std::printf("%s: search %.1f us | one read per record %.1f us = %.1fx the search | "
                "whole-file read %.1f us; the search takes %.2fx of it\n",
                range, us, perRecord, perRecord / us, whole, us / whole);
  }
}

}  // namespace

int main(int argc, char** argv) { return dvr::bench::RunAndReport(argc, argv, PrintRatios); }
