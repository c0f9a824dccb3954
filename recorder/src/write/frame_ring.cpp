// The ring's bookkeeping: records are stored whole and contiguous, an entry
// that would cross the end of the ring starts again at its beginning.
#include "recorder/src/write/frame_ring.h"

#include <cstring>

namespace capturo {
namespace {

// Copies records into a ring of bytes under a lock and lends them to the writer in place. Offer
// advances head_, Take walks from tail_ to head_, and Release moves tail_ up to where that walk
// ended, so Take and Release must alternate. The writer can use its spans without the lock because
// Offer never writes between tail_ and head_.
constexpr size_t RoundUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace

FrameRing::FrameRing(size_t capacity)
    : capacity_(RoundUp(capacity, kAlignment)), storage_(std::make_unique<uint8_t[]>(capacity_)) {}

FrameRing::Push FrameRing::Offer(std::span<const uint8_t> record, const Arrival& arrival) {
  const size_t entrySize = RoundUp(sizeof(EntryHeader) + record.size(), kAlignment);
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !storage_) return Push::kClosed;
    const size_t at = static_cast<size_t>(head_ % capacity_);
    const size_t toEnd = capacity_ - at;
    // With 64 bytes of capacity, head_ at 48 and an entry of 24, only 16 bytes remain to the end:
    // they become padding and the entry starts at place 0. The room check counts 40 bytes.
    const size_t padding = toEnd < entrySize ? toEnd : 0;
    if (entrySize > capacity_ || head_ - tail_ + padding + entrySize > capacity_) return Push::kNoRoom;
    if (padding >= sizeof(EntryHeader)) {
      const EntryHeader marker{kPadding, 0, 0};
      std::memcpy(&storage_[at], &marker, sizeof marker);
    }
    head_ += padding;
    uint8_t* entry = &storage_[static_cast<size_t>(head_ % capacity_)];
    const EntryHeader header{static_cast<uint32_t>(record.size()), arrival.elapsedMs, arrival.deviceTimeMs};
    std::memcpy(entry, &header, sizeof header);
    std::memcpy(entry + sizeof header, record.data(), record.size());
    head_ += entrySize;
    wake = ReadyLocked();
  }
  if (wake) ready_.notify_one();
  return Push::kQueued;
}

// Waiting for a quarter of the capacity lets the writer take records in batches; smaller amounts
// are picked up when its wait runs out.
bool FrameRing::ReadyLocked() const { return head_ - tail_ >= capacity_ / 4 || closed_; }

void FrameRing::Take(std::chrono::milliseconds wait, std::vector<Queued>& taken) {
  taken.clear();
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, wait, [&] { return ReadyLocked(); });
  if (!storage_) return;
  uint64_t at = tail_;
  const uint64_t end = head_;
  while (at < end) {
    const size_t place = static_cast<size_t>(at % capacity_);
    const size_t toEnd = capacity_ - place;
    // An end too short for a header got no marker from Offer, so the preset kPadding makes the
    // walk skip it as well.
    EntryHeader header{kPadding, 0, 0};
    if (toEnd >= sizeof header) std::memcpy(&header, &storage_[place], sizeof header);
    if (header.recordSize == kPadding) {
      at += toEnd;
      continue;
    }
    taken.push_back({std::span<uint8_t>(&storage_[place + sizeof header], header.recordSize),
                     Arrival{header.elapsedMs, header.deviceTimeMs}});
    at += RoundUp(sizeof header + header.recordSize, kAlignment);
  }
  // Records offered after this point stay queued, since Release frees only up to here.
  takenUpTo_ = at;
}

void FrameRing::Release() {
  std::lock_guard lock(mutex_);
  tail_ = takenUpTo_;
}

void FrameRing::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

bool FrameRing::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

// Frees the memory, so spans from an earlier Take must no longer be in use. Later offers get
// kClosed.
void FrameRing::Discard() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  storage_.reset();
  head_ = tail_ = takenUpTo_ = 0;
}

}  // namespace capturo
