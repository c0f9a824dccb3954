// Work the web server's threads hand to the host's thread: the libraries are
// called from the one thread that pumps their messages, and a request waits
// (with a bound) for its answer to be made there.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <string>

#include "common/mutex.h"

namespace dvrview {

class HostTasks {
 public:
  using Work = std::function<std::string()>;

  // Queues work for the host's thread and waits up to limit for what it
  // returned; rethrows what it threw. HostError when the host did not get to
  // it in time or has stopped taking work.
  std::string Call(Work work, std::chrono::milliseconds limit) EXCLUDES(mutex_);

  // On the host's thread: runs every piece of work queued now.
  void RunQueued() EXCLUDES(mutex_);
  // No more work is taken; what is queued is dropped (its callers are told).
  void Close() EXCLUDES(mutex_);

 private:
  dvr::Mutex mutex_;
  std::deque<std::packaged_task<std::string()>> queued_ GUARDED_BY(mutex_);
  bool closed_ GUARDED_BY(mutex_) = false;
};

}  // namespace dvrview
