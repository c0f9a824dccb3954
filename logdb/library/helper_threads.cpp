// The helper threads of a maintenance pass: one task at a time, on all of them.
#include "logdb/library/helper_threads.h"

#include <utility>

namespace ledgerly {

HelperThreads::~HelperThreads() {
  Wait();
  {
    dvr::MutexLock lock(mutex_);
    ending_ = true;
  }
  changed_.SignalAll();
  threads_.clear();  // joins them
}

void HelperThreads::Start(std::function<void(size_t)> task) {
  Wait();
  // Made before the task is handed out, so that a thread that cannot be made
  // leaves no task counted as running that no thread would end. Only the
  // thread that starts tasks makes them: no lock needed.
  while (threads_.size() < count_) {
    threads_.emplace_back([this, index = threads_.size()] { Serve(index); });
  }
  {
    dvr::MutexLock lock(mutex_);
    task_ = std::move(task);
    ++started_;
    running_ = count_;
  }
  changed_.SignalAll();
}

void HelperThreads::Wait() {
  dvr::MutexLock lock(mutex_);
  while (running_ > 0) changed_.Wait(mutex_);
}

void HelperThreads::Serve(size_t index) {
  std::uint64_t done = 0;  // the tasks this thread has run
  for (;;) {
    std::function<void(size_t)> task;
    {
      dvr::MutexLock lock(mutex_);
      while (!ending_ && started_ == done) changed_.Wait(mutex_);
      if (started_ == done) return;  // ending, with no task left to run
      done = started_;
      task = task_;
    }
    task(index);
    bool last = false;
    {
      dvr::MutexLock lock(mutex_);
      last = --running_ == 0;
    }
    if (last) changed_.SignalAll();
  }
}

}  // namespace ledgerly
