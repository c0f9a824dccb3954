// Leading and following in the group commit of records.
#include "logdb/library/group_commit.h"

#include <chrono>

namespace ledgerly {

namespace {

// How long a new leader waits at most for the callers of the last batch.
constexpr auto kGatherWait = std::chrono::microseconds(200);

}  // namespace

void GroupCommit::Submit(PendingRecord& record) {
  std::vector<PendingRecord*> batch;
  {
    dvr::MutexLock lock(mutex_);
    queue_.push_back(&record);
    if (leading_) {
      arrived_.Signal();
      while (!record.done && !record.leads) record.wake.Wait(mutex_);
      if (record.done) return;
    }
    leading_ = true;
    const auto deadline = std::chrono::steady_clock::now() + kGatherWait;
    while (queue_.size() < lastBatch_ && arrived_.WaitUntil(mutex_, deadline)) {
    }
    batch.swap(queue_);
    lastBatch_ = batch.size();
  }
  commit_(batch);
  dvr::MutexLock lock(mutex_);
  // Woken with the mutex held: a record lives on its caller's stack, gone as
  // soon as its caller sees it done.
  for (PendingRecord* other : batch) {
    if (other == &record) continue;
    other->done = true;
    other->wake.Signal();
  }
  if (queue_.empty()) {
    leading_ = false;
  } else {
    queue_.front()->leads = true;
    queue_.front()->wake.Signal();
  }
}

}  // namespace ledgerly
