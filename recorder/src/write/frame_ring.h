// The bounded queue between the engine thread that hands a session's records
// over and the session's writer thread: one block of memory used as a ring,
// each record copied in whole. Pushing never waits; a record that does not fit
// is refused. The writer takes every queued record at once, works on them in
// place, and releases them when they are written.
//
// Lock order: the ring's lock is taken alone (nothing else is locked while it
// is held).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "recorder/src/write/arrival.h"

namespace capturo {

class FrameRing {
 public:
  struct Queued {
    std::span<uint8_t> record;  // the writer's until Release
    Arrival arrival;
  };

  enum class Push { kQueued, kNoRoom, kClosed };

  explicit FrameRing(size_t capacity);

  // Producer side, any thread.
  Push Offer(std::span<const uint8_t> record, const Arrival& arrival);

  // Writer side, one thread. Waits up to wait until records are queued and
  // either the ring is a quarter full, the wait is over or Close was called;
  // then fills taken with every queued record (none after the wait when there
  // were none).
  void Take(std::chrono::milliseconds wait, std::vector<Queued>& taken);
  // Gives back the space of everything the last Take returned.
  void Release();

  // Refuses every later Offer and wakes the writer. The memory is freed once
  // the writer has released what it took and calls Discard.
  void Close();
  bool closed() const;
  void Discard();

 private:
  struct EntryHeader {
    uint32_t recordSize;  // kPadding: the rest of the ring up to its end is unused
    uint32_t elapsedMs;
    int64_t deviceTimeMs;
  };
  static constexpr uint32_t kPadding = UINT32_MAX;
  static constexpr size_t kAlignment = 8;

  bool ReadyLocked() const;

  const size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  // Protected by mutex_. Positions count bytes ever pushed (head) and
  // released (tail); the place in the ring is position % capacity_.
  std::unique_ptr<uint8_t[]> storage_;
  uint64_t head_ = 0;
  uint64_t tail_ = 0;
  bool closed_ = false;
  // Writer thread only: where the last Take ended.
  uint64_t takenUpTo_ = 0;
};

}  // namespace capturo
