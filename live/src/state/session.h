// One live session: the record the host may read (DvrLiveSession) together
// with what the library keeps beside it (its locks, the kept connect block and
// the device block the record points to).
//
// Lifetime: a session is shared (std::shared_ptr) by the session table and by
// every thread that is using it at the moment (the reconnect worker, an engine
// callback, an export). Releasing a session removes it from the table; the
// memory goes when the last user lets go, so no thread can touch freed memory
// whatever the interleaving.
//
// Locks of a session, in the order they may be taken (the library's whole
// order is in library_state.h): the session lock (held by a login, by the
// reconnect worker for a whole visit, and by a logout for good), then the
// table lock (SessionTable), then the data lock (a leaf: nothing else is taken
// while it is held). The frame lock is taken only by the picture path and the
// exports that must not overlap a picture, before the data lock.
//
// Members by protection:
//   immutable after construction: number_, statusOnly_;
//   atomic (std::atomic_ref over the record's fields): the flags, counters and
//     stamp of the record (AtomicField);
//   data lock: the login block's texts and options, the kept connect block and
//     the device block;
//   session lock: everything a login or reconnection writes besides those
//     (functions that need it take a SessionLockGuard or REQUIRE it);
//   frame lock: the converted frame buffer and the motion copy settings.
// The record is the host's C struct, so its fields cannot carry annotations;
// the members beside it do, and the accessors require their lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <string>
#include <variant>

#include "common/mutex.h"
#include "dvr/onwatch.h"
#include "live/src/state/converted_frame_buffer.h"

namespace onwatch {

template <typename T>
std::atomic_ref<T> AtomicField(T& field) {
  return std::atomic_ref<T>(field);
}

// What the record's device block points to.
using DeviceBlock = std::variant<std::monostate, DvrEventNotice, DvrExtraOptionBlock, DvrTitleBlock>;

// The login texts a request needs, copied out under the data lock.
struct SessionAddress {
  std::string address;
  unsigned port = 0;
  std::string userName;
  std::string password;
  unsigned deviceType = 0;
};

// The session lock (the record's session lock handle). A binary semaphore
// rather than a mutex: the session's release keeps it for good, and every
// thread still waiting for it must then be let through to find the session
// released.
class CAPABILITY("session lock") SessionLock {
 public:
  // Takes the lock; false (nothing held) when the session was released while
  // waiting.
  bool Acquire() TRY_ACQUIRE(true);
  void Release() RELEASE();
  // Gives the lock up for good: the session is released, and every waiter,
  // now and later, gets false from Acquire.
  void ReleaseForGood() RELEASE();
  bool released() const { return released_.load(std::memory_order_acquire); }

 private:
  std::binary_semaphore semaphore_{1};
  std::atomic<bool> released_{false};
};

class alignas(64) Session {
 public:
  // A zeroed record for slot number, set up as a new record is: displayed,
  // named "Live<number>", its lock handles filled in.
  Session(uint8_t number, bool statusOnly);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  uint8_t number() const { return number_; }
  bool statusOnly() const { return statusOnly_; }
  DvrLiveSession& record() { return record_; }
  const DvrLiveSession& record() const { return record_; }

  SessionLock& sessionLock() RETURN_CAPABILITY(sessionLock_) { return sessionLock_; }
  bool released() const { return sessionLock_.released(); }
  // The frame lock (the record's frame semaphore): held for the whole handling
  // of a picture and by the exports that must not overlap one. A mutex, since
  // it is always given back by the thread that took it, and handing back a
  // semaphore nobody waits for still costs a system call on every picture.
  dvr::Mutex& frameLock() RETURN_CAPABILITY(frameLock_) { return frameLock_; }
  dvr::Mutex& dataLock() const RETURN_CAPABILITY(dataLock_) { return dataLock_; }

  SessionAddress Address() const EXCLUDES(dataLock_);

  // The kept connect block (none for a status-only session).
  DvrConnectBlock* keptConnect() REQUIRES(dataLock_) { return keptConnect_.get(); }
  void CreateKeptConnect() REQUIRES(dataLock_);

  // Device block.
  DvrEventNotice* eventNotice() REQUIRES(dataLock_) { return std::get_if<DvrEventNotice>(&deviceBlock_); }
  DvrExtraOptionBlock* extraOption() REQUIRES(dataLock_) { return std::get_if<DvrExtraOptionBlock>(&deviceBlock_); }
  DvrTitleBlock* titleBlock() REQUIRES(dataLock_) { return std::get_if<DvrTitleBlock>(&deviceBlock_); }
  template <typename Block>
  Block& EmplaceDeviceBlock() REQUIRES(dataLock_) {
    Block& block = deviceBlock_.emplace<Block>();
    record_.deviceBlock = &block;
    return block;
  }

  // The converted frame buffer (record().convertedFrame points into it).
  ConvertedFrameBuffer& convertedFrame() REQUIRES(frameLock_) { return convertedFrame_; }

  bool loggedIn() const { return Flag(record_.loggedIn); }
  bool lost() const { return Flag(record_.lost); }
  bool loggingOut() const { return Flag(record_.loggingOut); }
  bool running() const { return Flag(record_.running); }

 private:
  static bool Flag(const int32_t& field) {
    return std::atomic_ref<const int32_t>(field).load(std::memory_order_acquire) != 0;
  }

  const uint8_t number_;
  const bool statusOnly_;
  DvrLiveSession record_{};
  SessionLock sessionLock_ ACQUIRED_BEFORE(dataLock_);
  dvr::Mutex frameLock_ ACQUIRED_BEFORE(dataLock_);
  mutable dvr::Mutex dataLock_;
  std::unique_ptr<DvrConnectBlock> keptConnect_ GUARDED_BY(dataLock_);
  DeviceBlock deviceBlock_ GUARDED_BY(dataLock_);
  ConvertedFrameBuffer convertedFrame_ GUARDED_BY(frameLock_);
};

// Holds a session's lock for a scope, and is how the lock is handed on: to
// the functions that need it held (they take the guard) and to the session's
// release, which keeps it for good. Empty when the session was released while
// waiting for it; the holder then returns at once, touching nothing.
class SCOPED_CAPABILITY SessionLockGuard {
 public:
  explicit SessionLockGuard(Session& session) ACQUIRE(session.sessionLock())
      : session_(session), held_(session.sessionLock().Acquire()) {}
  ~SessionLockGuard() RELEASE() {
    if (held_) session_.sessionLock().Release();
  }
  SessionLockGuard(const SessionLockGuard&) = delete;
  SessionLockGuard& operator=(const SessionLockGuard&) = delete;

  explicit operator bool() const { return held_; }
  Session& session() const { return session_; }
  // The session's release: the lock is kept for good and every waiter is let
  // through to find the session released. The guard is empty afterwards.
  void ReleaseSessionForGood() RELEASE();

 private:
  Session& session_;
  bool held_;
};

// Copies text into a fixed-size field: cut to the field's size minus one, the
// rest of the field zeroed.
void CopyTextField(char* field, size_t fieldSize, std::string_view text);
template <size_t N>
void CopyTextField(char (&field)[N], std::string_view text) {
  CopyTextField(field, N, text);
}

// The text of a fixed-size field: up to its first NUL, never past the field.
std::string_view FieldText(const char* field, size_t fieldSize);
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}
// True when the field holds a NUL.
template <size_t N>
bool IsTerminated(const char (&field)[N]) {
  return FieldText(field, N).size() < N;
}

}  // namespace onwatch
