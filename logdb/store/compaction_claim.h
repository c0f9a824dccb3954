// The place of the compaction copy, claimed so that a copy left behind by a
// crash is known for ours. Taking the claim writes a note beside the copy
// ("<copy>-compacting") and creates the copy exclusively (failing when a file
// is already there); the note then names the copy's file (device and inode).
// The note goes once the copy has replaced the database or been removed. A
// note that names the file lying at the copy's place at the next start proves
// it a leftover of ours; so does an empty copy under a note that names nothing
// yet (a crash between the two steps). Any other file there is not ours.
#pragma once

#include <optional>
#include <string>

namespace ledgerly {

class CompactionClaim {
 public:
  // Empty when a file is already at copyPath or the folder is not writable.
  static std::optional<CompactionClaim> Take(const std::string& copyPath);

  CompactionClaim(CompactionClaim&& other) noexcept;
  CompactionClaim& operator=(CompactionClaim&&) = delete;
  CompactionClaim(const CompactionClaim&) = delete;
  CompactionClaim& operator=(const CompactionClaim&) = delete;
  // Removes the copy (and its journal) unless it replaced the database, then the note.
  ~CompactionClaim();

  // The copy has been renamed into the database's place: only the note goes.
  void CopyMoved() { copyMoved_ = true; }

 private:
  explicit CompactionClaim(std::string copyPath) : copyPath_(std::move(copyPath)) {}
  std::string copyPath_;  // empty once moved from
  bool copyMoved_ = false;
};

// At start: removes a copy that this library's own compaction left at
// copyPath when it was stopped half-way, and the note. A file there of any
// other origin stays.
void RemoveLeftoverCopy(const std::string& copyPath);

}  // namespace ledgerly
