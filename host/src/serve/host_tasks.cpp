// Handing work to the host's thread.
#include "host/src/serve/host_tasks.h"

#include "host/src/core/host_error.h"

namespace dvrview {

// Carries a piece of work from a request's thread to the host's thread and its answer back. Call
// queues a packaged task and waits on its future, RunQueued runs the tasks, and whatever the work
// returns or throws travels through the future. A task whose caller gave up waiting stays queued
// and still runs.
std::string HostTasks::Call(Work work, std::chrono::milliseconds limit) {
  std::packaged_task<std::string()> task(std::move(work));
  std::future<std::string> answer = task.get_future();
  {
    dvr::MutexLock lock(mutex_);
    if (closed_) throw HostError("the server is stopping");
    queued_.push_back(std::move(task));
  }
  if (answer.wait_for(limit) != std::future_status::ready) {
    throw HostError("the host did not answer within " + std::to_string(limit.count()) + " ms");
  }
  try {
    return answer.get();
  } catch (const std::future_error&) {
    throw HostError("the server is stopping");
  }
}

void HostTasks::RunQueued() {
  std::deque<std::packaged_task<std::string()>> now;
  {
    dvr::MutexLock lock(mutex_);
    now.swap(queued_);
  }
  // Runs without the lock, so callers can queue meanwhile; their work waits for the next round.
  for (std::packaged_task<std::string()>& task : now) task();
}

void HostTasks::Close() {
  // Declared before the lock, so the tasks are destroyed after it is released. Destroying an unrun
  // task breaks its promise, which wakes the waiting Call with a future_error.
  std::deque<std::packaged_task<std::string()>> dropped;
  dvr::MutexLock lock(mutex_);
  closed_ = true;
  dropped.swap(queued_);
}

}  // namespace dvrview
