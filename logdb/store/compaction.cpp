// Compacting a database file into a fresh encrypted copy that replaces it.
#include "logdb/store/compaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "logdb/store/database_file.h"

namespace ledgerly {
namespace {

constexpr std::string_view kCopySchema = "compacted";

void RemoveCopy(const std::string& copyPath) {
  ::unlink(copyPath.c_str());
  ::unlink((copyPath + "-journal").c_str());
}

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

}  // namespace

bool CompactInto(const std::string& source, const std::string& destination, std::string_view password) {
  // Claim the destination first: creating it exclusively is what makes the
  // compaction fail when a file is already there.
  const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);

  bool copied = false;
  {
    DatabaseHandle db = OpenDatabaseFile(source, password, OpenMode::kExisting);
    copied = db && AttachEncrypted(db.get(), destination, kCopySchema, password) &&
             RunEngineSql(db.get(), "SELECT sqlcipher_export('compacted')");
    if (db) RunEngineSql(db.get(), "DETACH DATABASE compacted");
  }
  if (!copied) RemoveCopy(destination);
  return copied;
}

bool CompactInPlace(const std::string& path, const std::string& copyPath, std::string_view password) {
  if (!CompactInto(path, copyPath, password)) return false;

  // Closing the source folded its write-ahead log into the file. A log still
  // there (another process has the file open) belongs to the old file and
  // must never meet the new one.
  struct stat original {};
  const bool replaceable = !Exists(path + "-wal") && ::stat(path.c_str(), &original) == 0 &&
                           ::chmod(copyPath.c_str(), original.st_mode & 07777) == 0 && SyncPath(copyPath, O_RDONLY) &&
                           ::rename(copyPath.c_str(), path.c_str()) == 0;
  if (!replaceable) {
    RemoveCopy(copyPath);
    return false;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  SyncPath(folder.empty() ? "." : folder.string(), O_RDONLY | O_DIRECTORY);
  return true;
}

}  // namespace ledgerly
