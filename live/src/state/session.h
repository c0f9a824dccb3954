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
// Locks, in the order they may be taken: the session lock (held by the
// reconnect worker for a whole visit and by a logout for good), then the table
// lock (SessionTable), then the data lock (a leaf: nothing else is taken while
// it is held). The frame semaphore is taken only by the picture path.
//
// Members by protection:
//   immutable after construction: number_, statusOnly_;
//   atomic (std::atomic_ref over the record's fields): the flags, counters and
//     stamp of the record (AtomicField);
//   data lock: the login block's texts and options, the kept connect block and
//     the device block;
//   session lock: everything a login or reconnection writes besides those;
//   frame semaphore: the converted frame buffer and the motion copy settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <variant>

#include "dvr/onwatch.h"
#include "live/src/frames/converted_frame_buffer.h"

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

class Session {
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

  // The session lock. Acquire() returns false (and holds nothing) when the
  // session was released while waiting.
  bool AcquireSessionLock();
  void ReleaseSessionLock();
  std::binary_semaphore& frameSemaphore() { return frameSemaphore_; }

  // Marks the session released and wakes every thread waiting for its lock.
  // Called once, by the thread that holds the session lock for good.
  void MarkReleased();
  bool released() const { return released_.load(std::memory_order_acquire); }

  std::mutex& dataLock() const { return dataLock_; }
  SessionAddress Address() const;

  // The kept connect block (none for a status-only session). Data lock.
  DvrConnectBlock* keptConnect() { return keptConnect_.get(); }
  void CreateKeptConnect();

  // Device block. Data lock.
  DvrEventNotice* eventNotice() { return std::get_if<DvrEventNotice>(&deviceBlock_); }
  DvrExtraOptionBlock* extraOption() { return std::get_if<DvrExtraOptionBlock>(&deviceBlock_); }
  DvrTitleBlock* titleBlock() { return std::get_if<DvrTitleBlock>(&deviceBlock_); }
  template <typename Block>
  Block& EmplaceDeviceBlock() {
    Block& block = deviceBlock_.emplace<Block>();
    record_.deviceBlock = &block;
    return block;
  }

  // The converted frame buffer (record().convertedFrame points into it). Frame semaphore.
  ConvertedFrameBuffer& convertedFrame() { return convertedFrame_; }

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
  std::binary_semaphore sessionLock_{1};
  std::binary_semaphore frameSemaphore_{1};
  std::atomic<bool> released_{false};
  mutable std::mutex dataLock_;
  std::unique_ptr<DvrConnectBlock> keptConnect_;
  DeviceBlock deviceBlock_;
  ConvertedFrameBuffer convertedFrame_;
};

// Holds a session's lock for a scope; empty when the session was released
// while waiting for it.
class SessionLockGuard {
 public:
  explicit SessionLockGuard(Session& session) : session_(session), held_(session.AcquireSessionLock()) {}
  ~SessionLockGuard() {
    if (held_) session_.ReleaseSessionLock();
  }
  SessionLockGuard(const SessionLockGuard&) = delete;
  SessionLockGuard& operator=(const SessionLockGuard&) = delete;
  explicit operator bool() const { return held_; }
  // The lock was handed on (to the session's release, which keeps it for good).
  void Dismiss() { held_ = false; }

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
