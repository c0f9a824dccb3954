// CPU time of the calling thread, for the engine's own measurements.
#pragma once

#include <atomic>
#include <cstdint>

namespace dvrengine {

// Nanoseconds of CPU time the calling thread has used.
uint64_t ThreadCpuNs();

// Adds the calling thread's CPU time between construction and destruction to
// a counter that other threads may read.
class CpuSpan {
 public:
  explicit CpuSpan(std::atomic<uint64_t>& total) : total_(total), start_(ThreadCpuNs()) {}
  ~CpuSpan() { total_.fetch_add(ThreadCpuNs() - start_, std::memory_order_relaxed); }
  CpuSpan(const CpuSpan&) = delete;
  CpuSpan& operator=(const CpuSpan&) = delete;

 private:
  std::atomic<uint64_t>& total_;
  uint64_t start_;
};

}  // namespace dvrengine
