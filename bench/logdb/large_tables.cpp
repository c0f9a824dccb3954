// Making the large benchmark tables once, and working copies of them.
#include "bench/logdb/large_tables.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "bench/logdb/bench_files.h"

namespace ledgerly::bench {
namespace {

namespace fs = std::filesystem;

std::string DataFolder() { return LEDGERLY_BENCH_DATA; }

std::string RecordingPath(int i) {
  return DataFolder() + "/recordings/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".qiv";
}

// Sparse files of 2048 bytes, above the smallest recording size.
// A note "made-N" says that recordings 1 to N are all there.
bool RecordingsMade(int rows) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(DataFolder() + "/recordings", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("made-", 0) == 0 && std::stoll(name.substr(5)) >= rows) return true;
  }
  return false;
}

void MakeRecordings(int rows) {
  const std::string done = DataFolder() + "/recordings/made-" + std::to_string(rows);
  if (RecordingsMade(rows)) return;
  std::fprintf(stderr, "making %d recording files in %s (once)\n", rows, DataFolder().c_str());
  for (int i = 1; i <= rows; ++i) {
    if (i % 1000 == 0 || i == 1) fs::create_directories(fs::path(RecordingPath(i)).parent_path());
    const std::string path = RecordingPath(i);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, 2048) != 0) throw std::runtime_error("cannot create " + path);
    ::close(fd);
  }
  std::fclose(std::fopen(done.c_str(), "w"));
}

std::string MakeTable(int rows) {
  const std::string name = "rows-" + std::to_string(rows) + ".mdb";
  const std::string path = DataFolder() + "/" + name;
  if (fs::exists(path)) return path;
  MakeRecordings(rows);
  std::fprintf(stderr, "making %s (once)\n", path.c_str());
  const std::string making = "making-" + name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(DataFolder() + "/" + making + suffix);
  const std::string create = std::string(LEDGERLY_DB_TOOL) + " create " + DataFolder() + "/ " + making;
  if (std::system(create.c_str()) != 0) throw std::runtime_error("cannot run: " + create);
  {
    EngineConnection db(DataFolder() + "/" + making, 4096, kWalFullSync);
    constexpr int kChunk = 250'000;
    for (int first = 1; first <= rows; first += kChunk) {
      const int last = std::min(rows, first + kChunk - 1);
      db.Run("WITH RECURSIVE n(i) AS (SELECT " + std::to_string(first) + " UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(last) +
             ") INSERT INTO RECORDLOG (ID, StartTime, RecEvent, IP, FileURL, ErrorMark) SELECT "
             "CASE WHEN i > " +
             std::to_string(rows / 3 * 2) +
             " THEN i + 1 ELSE i END, "
             "printf('2024-%02d-%02d %02d:%02d:%02d', 1 + i % 12, 1 + i % 28, i % 24, i % 60, (i / 60) % 60), 1, "
             "'10.0.' || (i / 256 % 256) || '.' || (i % 256), '" +
             DataFolder() + "/recordings/' || (i / 1000) || '/' || i || '.qiv', 0 FROM n");
    }
    db.Run("UPDATE LogID SET RecordLogID = " + std::to_string(rows + 2));
  }
  fs::rename(DataFolder() + "/" + making, path);
  return path;
}

}  // namespace

const std::string& LargeTable(int rows) {
  static std::map<int, std::string> tables;
  auto found = tables.find(rows);
  if (found == tables.end()) {
    fs::create_directories(DataFolder());
    found = tables.emplace(rows, MakeTable(rows)).first;
  }
  return found->second;
}

TableCopy::TableCopy(int rows) : pristine_(LargeTable(rows)) {
  std::string pattern = DataFolder() + "/copy-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder beside " + pristine_);
  folder_ = pattern + "/";
  Refresh();
}

TableCopy::~TableCopy() {
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void TableCopy::Refresh() const {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(folder_ + kDatabaseName + suffix);
  const std::string copy = folder_ + kDatabaseName;
  fs::copy_file(pristine_, copy);
  // On the disk before the benchmark begins: the flush of hundreds of
  // megabytes must not land in the first syncs that a benchmark times.
  const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace ledgerly::bench
