// Holding a session's frame semaphore: the whole handling of one picture
// holds it, and so do the exports that must not overlap a picture (the motion
// copy settings, the wait for the end of a picture).
#pragma once

#include <semaphore>

namespace onwatch {

class FrameSemaphoreGuard {
 public:
  explicit FrameSemaphoreGuard(std::binary_semaphore& semaphore) : semaphore_(semaphore) { semaphore_.acquire(); }
  ~FrameSemaphoreGuard() { semaphore_.release(); }
  FrameSemaphoreGuard(const FrameSemaphoreGuard&) = delete;
  FrameSemaphoreGuard& operator=(const FrameSemaphoreGuard&) = delete;

 private:
  std::binary_semaphore& semaphore_;
};

}  // namespace onwatch
