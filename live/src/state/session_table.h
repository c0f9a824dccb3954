// The 16 session slots and the pending-reconnection flags, under one lock (the
// table lock). A slot holds a session from the moment a new login claims it
// until the session is released.
//
// Slots are changed only under the table lock, but read by Find without it:
// every picture of every session looks its session up, from as many engine
// threads as there are sessions, and one lock for all of them would make those
// threads wait for each other. Each slot has a lock of its own instead (taken
// after the table lock, and nothing is taken while it is held), on a cache line
// of its own.
//
// Pending flags and count: byte n-1 is set while session n waits for
// reconnection; the count is always the number of flags set.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "common/mutex.h"
#include "live/src/state/session.h"

namespace onwatch {

class SessionTable {
 public:
  static constexpr int kSlots = ONWATCH_MAX_SESSIONS;

  // The table lock, for the callers of the ...Locked functions.
  dvr::Mutex& lock() const RETURN_CAPABILITY(mutex_) { return mutex_; }

  // The session of number 1..16, or nullptr.
  std::shared_ptr<Session> Find(int number) const;
  // Every session, in slot order.
  std::vector<std::shared_ptr<Session>> All() const EXCLUDES(mutex_);

  // Puts a new session into the lowest free slot. nullptr when all are taken.
  std::shared_ptr<Session> Claim(bool statusOnly) EXCLUDES(mutex_);
  // Removes session from its slot (if it is still there) and forgets its
  // pending reconnection.
  void Remove(const Session& session) EXCLUDES(mutex_);

  // True while session still holds its slot.
  bool HoldsLocked(const Session& session) const REQUIRES(mutex_);
  void SetPendingLocked(int number) REQUIRES(mutex_);
  void ClearPendingLocked(int number) REQUIRES(mutex_);
  int PendingCountLocked() const REQUIRES(mutex_) { return pendingCount_; }
  // Searches the pending flags in a ring from *scanPosition (0..15), at most 16
  // slots; *scanPosition becomes the slot reached. Returns the session number
  // found, or nothing.
  std::optional<int> NextPendingLocked(int* scanPosition) const REQUIRES(mutex_);

  void ClearPending(int number) EXCLUDES(mutex_);
  void ClearAllPending() EXCLUDES(mutex_);
  int PendingCount() const EXCLUDES(mutex_);
  bool IsPending(int number) const EXCLUDES(mutex_);

 private:
  struct alignas(64) Slot {
    mutable dvr::Mutex lock;
    std::shared_ptr<Session> session GUARDED_BY(lock);  // changed under the table lock too
  };

  // The session in slot i, read under the slot's lock.
  std::shared_ptr<Session> Load(int i) const;
  Session* Occupant(int i) const { return Load(i).get(); }
  void StoreLocked(int i, std::shared_ptr<Session> session) REQUIRES(mutex_);

  mutable dvr::Mutex mutex_;
  std::array<Slot, kSlots> slots_;
  std::array<bool, kSlots> pending_ GUARDED_BY(mutex_){};
  int pendingCount_ GUARDED_BY(mutex_) = 0;
};

}  // namespace onwatch
