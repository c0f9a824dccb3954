// The session slots and the pending-reconnection flags.
#include "live/src/state/session_table.h"

namespace onwatch {

std::shared_ptr<Session> SessionTable::Load(int i) const {
  dvr::MutexLock lock(slots_[i].lock);
  // The shared_ptr is copied before the slot's lock is dropped, so a Remove on another thread
  // cannot free the session under the caller.
  return slots_[i].session;
}

void SessionTable::StoreLocked(int i, std::shared_ptr<Session> session) {
  dvr::MutexLock lock(slots_[i].lock);
  slots_[i].session = std::move(session);
}

std::shared_ptr<Session> SessionTable::Find(int number) const {
  // Zero, negative and too large numbers are turned away here; the pending setters index with
  // number - 1 unchecked, so their callers must pass a valid number.
  if (number < 1 || number > kSlots) return nullptr;
  return Load(number - 1);
}

std::vector<std::shared_ptr<Session>> SessionTable::All() const {
  dvr::MutexLock lock(mutex_);
  std::vector<std::shared_ptr<Session>> all;
  for (int i = 0; i < kSlots; ++i) {
    if (std::shared_ptr<Session> session = Load(i)) all.push_back(std::move(session));
  }
  return all;
}

std::shared_ptr<Session> SessionTable::Claim(bool statusOnly) {
  dvr::MutexLock lock(mutex_);
  for (int i = 0; i < kSlots; ++i) {
    // The test and the store happen under one hold of the table lock, so two logins cannot claim
    // the same slot.
    if (!Occupant(i)) {
      auto session = std::make_shared<Session>(static_cast<uint8_t>(i + 1), statusOnly);
      StoreLocked(i, session);
      return session;
    }
  }
  return nullptr;
}

void SessionTable::Remove(const Session& session) {
  dvr::MutexLock lock(mutex_);
  // The slot may already belong to a newer session with the same number; without this test that
  // session would be evicted and lose its pending flag.
  if (!HoldsLocked(session)) return;
  ClearPendingLocked(session.number());
  StoreLocked(session.number() - 1, nullptr);
}

bool SessionTable::HoldsLocked(const Session& session) const { return Occupant(session.number() - 1) == &session; }

void SessionTable::SetPendingLocked(int number) {
  // Setting a flag twice must count once, or the count would never return to zero and the
  // reconnect event would stay set.
  if (!pending_[number - 1]) {
    pending_[number - 1] = true;
    ++pendingCount_;
  }
}

void SessionTable::ClearPendingLocked(int number) {
  if (pending_[number - 1]) {
    pending_[number - 1] = false;
    --pendingCount_;
  }
}

void SessionTable::ClearPending(int number) {
  dvr::MutexLock lock(mutex_);
  ClearPendingLocked(number);
}

void SessionTable::ClearAllPending() {
  dvr::MutexLock lock(mutex_);
  pending_.fill(false);
  pendingCount_ = 0;
}

int SessionTable::PendingCount() const {
  dvr::MutexLock lock(mutex_);
  return pendingCount_;
}

bool SessionTable::IsPending(int number) const {
  if (number < 1 || number > kSlots) return false;
  dvr::MutexLock lock(mutex_);
  return pending_[number - 1];
}

std::optional<int> SessionTable::NextPendingLocked(int* scanPosition) const {
  int position = *scanPosition;
  for (int visited = 0; visited < kSlots; ++visited) {
    if (pending_[position]) {
      *scanPosition = position;
      // With only session 3 pending and a start at 14, the scan visits 14, 15, 0, 1 and 2, leaves
      // 2 in *scanPosition and returns 3.
      return position + 1;
    }
    position = (position + 1) % kSlots;
  }
  *scanPosition = position;
  // After a full ring the position is back where it began, so a fruitless search leaves
  // *scanPosition unchanged.
  return std::nullopt;
}

}  // namespace onwatch
