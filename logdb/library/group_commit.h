// Group commit: the records that threads log at the same time share one
// transaction and one flush to the disk. A caller hands its record in and
// waits. The first caller to find no commit under way leads: it takes every
// record handed in so far, has them committed together, marks them done and
// passes the lead to the first record that came meanwhile. Each caller
// returns as soon as its own record is durable, and a commit wakes exactly
// the callers whose records it held.
//
// A new leader waits a moment (far shorter than a sync) for as many records
// as the last batch held: the callers it released are about to log again,
// and a batch that waits for them shares one sync among them all. A caller
// logging alone never waits.
//
// Lock order: the queue's mutex is taken alone; the commit runs without it.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "common/mutex.h"
#include "dvr/types.h"

namespace ledgerly {

struct PendingRecord {
  int kind = 0;                  // 1..10
  const void* entry = nullptr;   // the caller's, valid while it waits
  SYSTEMTIME now{};              // the local time of the call

 private:
  friend class GroupCommit;
  bool done = false;   // committed (or refused) by a leader
  bool leads = false;  // handed the lead
  dvr::CondVar wake;   // this caller's own: a commit wakes no one else
};

class GroupCommit {
 public:
  using Batch = std::span<PendingRecord* const>;
  // Writes a batch as one durable transaction. It must not throw.
  using CommitBatch = std::function<void(Batch)>;

  explicit GroupCommit(CommitBatch commit) : commit_(std::move(commit)) {}

  // Returns once the record's batch has been committed.
  void Submit(PendingRecord& record) EXCLUDES(mutex_);

 private:
  CommitBatch commit_;
  dvr::Mutex mutex_;
  dvr::CondVar arrived_;  // a record was handed in while a leader gathers
  std::vector<PendingRecord*> queue_ GUARDED_BY(mutex_);  // handed in, in arrival order
  bool leading_ GUARDED_BY(mutex_) = false;
  size_t lastBatch_ GUARDED_BY(mutex_) = 1;
};

}  // namespace ledgerly
