// A few threads kept for the length of a maintenance pass, which run its
// background work (looking at files, writing batches) while the pass reads
// on: threads made once, not for every window of rows, whose stacks would
// otherwise be mapped and unmapped thousands of times in a large run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "common/mutex.h"

namespace ledgerly {

class HelperThreads {
 public:
  // The threads start with the first task.
  explicit HelperThreads(size_t count) : count_(count) {}
  // Waits for the task running, then ends the threads.
  ~HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  size_t count() const { return count_; }
  // Waits for the task started before, then runs task(i) on thread i, for
  // every thread, and returns at once.
  void Start(std::function<void(size_t)> task) EXCLUDES(mutex_);
  // Returns once the task started last has ended on every thread.
  void Wait() EXCLUDES(mutex_);

 private:
  void Serve(size_t index) EXCLUDES(mutex_);

  const size_t count_;
  dvr::Mutex mutex_;
  dvr::CondVar changed_;
  std::function<void(size_t)> task_ GUARDED_BY(mutex_);
  std::uint64_t started_ GUARDED_BY(mutex_) = 0;  // tasks started so far
  size_t running_ GUARDED_BY(mutex_) = 0;         // threads still on the last one
  bool ending_ GUARDED_BY(mutex_) = false;
  // Last: they are joined before the members they use go.
  std::vector<std::jthread> threads_;
};

}  // namespace ledgerly
