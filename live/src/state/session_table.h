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
#include <mutex>
#include <optional>
#include <vector>

#include "live/src/state/session.h"

namespace onwatch {

class SessionTable {
 public:
  static constexpr int kSlots = ONWATCH_MAX_SESSIONS;

  // The session of number 1..16, or nullptr.
  std::shared_ptr<Session> Find(int number) const;
  // Every session, in slot order.
  std::vector<std::shared_ptr<Session>> All() const;

  // Puts a new session into the lowest free slot. nullptr when all are taken.
  std::shared_ptr<Session> Claim(bool statusOnly);
  // Removes session from its slot (if it is still there) and forgets its
  // pending reconnection.
  void Remove(const Session& session);

  // Runs f() under the table lock if session still holds its slot; returns
  // whether it did.
  template <typename F>
  bool WithSessionLocked(const Session& session, F&& f) {
    std::lock_guard lock(mutex_);
    if (Occupant(session.number() - 1) != &session) return false;
    f();
    return true;
  }

  // Table lock held by the caller (WithSessionLocked, or Lock()).
  void SetPendingLocked(int number);
  void ClearPendingLocked(int number);
  int PendingCountLocked() const { return pendingCount_; }

  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }
  void ClearPending(int number);
  void ClearAllPending();
  int PendingCount() const;
  bool IsPending(int number) const;

  // Searches the pending flags in a ring from *scanPosition (0..15), at most 16
  // slots; *scanPosition becomes the slot reached. Returns the session number
  // found, or nothing. Table lock held by the caller.
  std::optional<int> NextPendingLocked(int* scanPosition) const;

 private:
  struct alignas(64) Slot {
    mutable std::mutex lock;
    std::shared_ptr<Session> session;  // guarded by lock; changed under mutex_ too
  };

  // The session in slot i, read under the slot's lock.
  std::shared_ptr<Session> Load(int i) const;
  Session* Occupant(int i) const { return Load(i).get(); }
  // Table lock held by the caller.
  void StoreLocked(int i, std::shared_ptr<Session> session);

  mutable std::mutex mutex_;
  std::array<Slot, kSlots> slots_;
  std::array<bool, kSlots> pending_{};
  int pendingCount_ = 0;
};

}  // namespace onwatch
