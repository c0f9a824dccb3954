// A full DBRearrange over 100,000 RECORDLOG rows whose files all exist (so
// the file check visits each), with a third of the IDs out of place (the
// last third sits one above its position), beside the same run on a table
// whose IDs are already in place, so that renumbering writes nothing. Each
// iteration starts from a fresh copy of the file; only DBRearrange is timed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/logdb/bench_files.h"
#include "common/bench/ratio_reporter.h"
#include "dvr/ledgerly.h"

namespace ledgerly::bench {
namespace {

constexpr int kRows = 100'000;

struct Recordings {
  dvr::testing::TempFolder folder;
  std::string outOfPlace;
  std::string inPlace;
  Recordings() {
    // Sparse data files of 2048 bytes: above the smallest recording size.
    std::filesystem::create_directory(folder.Path("rec"));
    for (int i = 1; i <= kRows; ++i) {
      const std::string path = folder.Path("rec/" + std::to_string(i) + ".qiv");
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::ftruncate(fd, 2048) != 0) throw std::runtime_error("cannot create " + path);
      ::close(fd);
    }
    outOfPlace = Make("out-of-place.mdb", "CASE WHEN i > 66666 THEN i + 1 ELSE i END");
    inPlace = Make("in-place.mdb", "i");
  }
  std::string Make(const std::string& name, const std::string& idOf) {
    const std::string path = CreateLibraryFile(folder, name);
    EngineConnection(path, 4096, kWalFullSync)
        .Run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
             ") INSERT INTO RECORDLOG (ID, StartTime, RecEvent, IP, FileURL, ErrorMark) SELECT " + idOf +
             ", printf('2024-%02d-%02d %02d:%02d:%02d', 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60), 1, "
             "'10.0.0.5', '" +
             folder.Path("rec/") + "' || i || '.qiv', 0 FROM n");
    return path;
  }
};

const Recordings& TheRecordings() {
  static const Recordings recordings;
  return recordings;
}

void RunRearrange(benchmark::State& state, const std::string& pristine) {
  const Recordings& recordings = TheRecordings();
  const std::string working = recordings.folder.Path(kDatabaseName);
  for (auto _ : state) {
    std::filesystem::copy_file(pristine, working, std::filesystem::copy_options::overwrite_existing);
    DBDllInitial(recordings.folder.Path("").c_str(), kDatabaseName);
    const auto start = std::chrono::steady_clock::now();
    const int stored = DBRearrange(1);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    DBDllClose();
    if (stored != 1) state.SkipWithError("the run did not store its time");
    state.SetIterationTime(elapsed.count());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RearrangeThirdOutOfPlace(benchmark::State& state) { RunRearrange(state, TheRecordings().outOfPlace); }
void BM_RearrangeAlreadyInPlace(benchmark::State& state) { RunRearrange(state, TheRecordings().inPlace); }

BENCHMARK(BM_RearrangeThirdOutOfPlace)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RearrangeAlreadyInPlace)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledgerly::bench

int main(int argc, char** argv) {
  return dvr::bench::RunWithComparisons(argc, argv,
                                        {{"renumbering a third against nothing to renumber",
                                          "BM_RearrangeThirdOutOfPlace", "BM_RearrangeAlreadyInPlace"}});
}
