// Claiming the compaction copy's place, and recognising a copy of ours left
// behind by a crash.
#include "logdb/store/compaction_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace ledgerly {
namespace {

// The note's name is derived from the copy's path alone, so the next start finds it without any
// stored state.
std::string NotePath(const std::string& copyPath) { return copyPath + "-compacting"; }

// The empty suffix stands for the copy itself, the others for the files SQLite keeps beside a
// database. Results are ignored, since some of these files usually do not exist.
void RemoveCopyFiles(const std::string& copyPath) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((copyPath + suffix).c_str());
}

// Syncing a file does not make its name durable; that takes a sync of the folder. A bare file name
// has no parent path, so "." is synced instead.
bool SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Device 2049 and inode 77 give "2049 77" and a newline. Two numbers of 20 digits, the space, the
// newline and the final zero take 43 bytes, so 64 hold the longest note.
std::string NoteText(const FileIdentity& identity) {
  char text[64];
  std::snprintf(text, sizeof text, "%" PRIu64 " %" PRIu64 "\n", identity.device, identity.inode);
  return text;
}

// The identity a note names; empty for a note that names nothing yet.
std::optional<FileIdentity> ReadNote(const std::string& notePath) {
  FILE* file = std::fopen(notePath.c_str(), "re");
  if (!file) return std::nullopt;
  FileIdentity identity;
  const bool named = std::fscanf(file, "%" SCNu64 " %" SCNu64, &identity.device, &identity.inode) == 2;
  std::fclose(file);
  if (!named) return std::nullopt;
  return identity;
}

}  // namespace

std::optional<CompactionClaim> CompactionClaim::Take(const std::string& copyPath) {
  const std::string notePath = NotePath(copyPath);
  // Truncating empties a stale note at once, so it cannot vouch for a file that has since taken
  // the copy's place.
  const int note = ::open(notePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (note < 0) return std::nullopt;
  const int copy = ::open(copyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (copy < 0) {
    ::close(note);
    ::unlink(notePath.c_str());
    return std::nullopt;
  }
  // From here the claim's destructor cleans up: a failed return below removes the copy and the
  // note.
  CompactionClaim claim(copyPath);
  struct stat info {};
  const bool noted = ::fstat(copy, &info) == 0 && [&] {
    const std::string text = NoteText({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    return ::write(note, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(note) == 0;
  }();
  ::close(copy);
  ::close(note);
  // Both names on the disk before the copy fills: a crash never leaves a copy
  // without its note.
  if (!noted || !SyncFolderOf(copyPath)) return std::nullopt;
  return claim;
}

// A moved-from string has no promised content, so it is cleared by hand; otherwise the old
// object's destructor could delete the files the new one owns.
CompactionClaim::CompactionClaim(CompactionClaim&& other) noexcept
    : copyPath_(std::move(other.copyPath_)), copyMoved_(other.copyMoved_) {
  other.copyPath_.clear();
}

CompactionClaim::~CompactionClaim() {
  if (copyPath_.empty()) return;
  // The copy goes before the note. A crash in between leaves a note without a copy, which
  // RemoveLeftoverCopy simply clears away.
  if (!copyMoved_) RemoveCopyFiles(copyPath_);
  ::unlink(NotePath(copyPath_).c_str());
}

void RemoveLeftoverCopy(const std::string& copyPath) {
  const std::string notePath = NotePath(copyPath);
  struct stat noteInfo {};
  if (::lstat(notePath.c_str(), &noteInfo) != 0) return;
  const std::optional<FileIdentity> named = ReadNote(notePath);
  struct stat copyInfo {};
  // lstat does not follow a symbolic link, so a link lying here is not a regular file and stays.
  if (::lstat(copyPath.c_str(), &copyInfo) == 0 && S_ISREG(copyInfo.st_mode)) {
    const FileIdentity lying{static_cast<std::uint64_t>(copyInfo.st_dev), static_cast<std::uint64_t>(copyInfo.st_ino)};
    if (named ? *named == lying : copyInfo.st_size == 0) RemoveCopyFiles(copyPath);
  }
  ::unlink(notePath.c_str());
}

}  // namespace ledgerly
