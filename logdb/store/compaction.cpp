// Compacting a database file into a fresh encrypted copy that replaces it.
#include "logdb/store/compaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "logdb/store/compaction_claim.h"
#include "logdb/store/database_file.h"

namespace ledgerly {
namespace {

constexpr const char* kCopySchema = "compacted";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Flushes a file or folder to the disk.
bool SyncPath(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::optional<std::int64_t> PragmaValue(sqlite3* db, const std::string& pragma) {
  StatementHandle statement;
  {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::nullopt;
    }
    statement.reset(raw);
  }
  if (sqlite3_step(statement.get()) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(statement.get(), 0);
}

bool SetPragma(sqlite3* db, const std::string& schema, const char* name, std::int64_t value) {
  const std::string sql = "PRAGMA " + schema + "." + name + " = " + std::to_string(value);
  return RunEngineSql(db, sql.c_str());
}

// The header values of main that an application may have set, given to the
// copy. auto_vacuum must be set before the copy holds a table, the others
// after the export, which writes a header of its own.
bool CopyHeaderValuesBeforeExport(sqlite3* db) {
  const std::optional<std::int64_t> autoVacuum = PragmaValue(db, "PRAGMA main.auto_vacuum");
  return autoVacuum && SetPragma(db, kCopySchema, "auto_vacuum", *autoVacuum);
}

bool CopyHeaderValuesAfterExport(sqlite3* db) {
  for (const char* name : {"user_version", "application_id", "default_cache_size"}) {
    const std::optional<std::int64_t> value = PragmaValue(db, std::string("PRAGMA main.") + name);
    const std::optional<std::int64_t> copied = PragmaValue(db, std::string("PRAGMA ") + kCopySchema + "." + name);
    if (!value || !copied) return false;
    // Set only what differs, so that a value left unset stays unset.
    if (*value != *copied && !SetPragma(db, kCopySchema, name, *value)) return false;
  }
  return true;
}

// Writes the compacted copy into the claimed (empty) file at destination.
bool ExportInto(const std::string& source, const std::string& destination, const DatabaseKey& key) {
  DatabaseHandle db = OpenDatabaseFile(source, key, OpenMode::kExisting);
  if (!db) return false;
  const bool copied = AttachEncrypted(db.get(), destination, kCopySchema, key) && CopyHeaderValuesBeforeExport(db.get()) &&
                      RunEngineSql(db.get(), "SELECT sqlcipher_export('compacted')") &&
                      CopyHeaderValuesAfterExport(db.get());
  RunEngineSql(db.get(), "DETACH DATABASE compacted");
  return copied;
}

}  // namespace

bool WorthCompacting(const PageUsage& usage, int thresholdPercent) {
  if (thresholdPercent <= 0) return true;
  return usage.freePages > 0 && usage.freePages * 100 >= usage.pages * thresholdPercent;
}

bool CompactInPlace(const std::string& path, const std::string& copyPath, const DatabaseKey& key) {
  std::optional<CompactionClaim> claim = CompactionClaim::Take(copyPath);
  if (!claim || !ExportInto(path, copyPath, key)) return false;

  // Closing the source folded its write-ahead log into the file. A log still
  // there (another process has the file open) belongs to the old file and
  // must never meet the new one.
  struct stat original {};
  const bool replaced = !Exists(path + "-wal") && ::stat(path.c_str(), &original) == 0 &&
                        ::chmod(copyPath.c_str(), original.st_mode & 07777) == 0 && SyncPath(copyPath, O_RDONLY) &&
                        ::rename(copyPath.c_str(), path.c_str()) == 0;
  if (!replaced) return false;
  claim->CopyMoved();
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  SyncPath(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY);
  return true;
}

}  // namespace ledgerly
