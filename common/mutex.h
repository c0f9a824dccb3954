// The lock types of every library and of the platform: a mutex, a scoped
// guard and a condition variable that waits on the mutex. At run time they are
// std::mutex and std::condition_variable; what they add are the annotations of
// common/thread_annotations.h, so that the clang build checks that every
// guarded member is touched with its lock held.
//
// There are no lock()/unlock() members in the standard's spelling on purpose:
// std::lock_guard and std::unique_lock carry no annotations, and a lock taken
// through them would be invisible to the check.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "common/thread_annotations.h"

namespace dvr {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class CondVar;
  friend class StoppableCondVar;
  std::mutex mutex_;
};

// Holds a lock from construction to destruction. Any lock type with Lock()
// and Unlock() members annotated ACQUIRE / RELEASE fits (Mutex, the fair lock
// of the log database).
template <class Lockable>
class SCOPED_CAPABILITY LockGuard {
 public:
  explicit LockGuard(Lockable& lock) ACQUIRE(lock) : lock_(lock) { lock_.Lock(); }
  ~LockGuard() RELEASE() { lock_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lockable& lock_;
};

using MutexLock = LockGuard<Mutex>;

// Waits with a Mutex held, which is released for the wait and held again when
// it returns. Waits may end spuriously: callers wait in a loop on their
// condition, written out where the guarded members are visible to the check.
class CondVar {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  CondVar() = default;
  CondVar(const CondVar&) = delete;
  CondVar& operator=(const CondVar&) = delete;

  void Wait(Mutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    changed_.wait(lock);
    lock.release();
  }

  // False when the deadline passed.
  bool WaitUntil(Mutex& mutex, Deadline deadline) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    const bool woken = changed_.wait_until(lock, deadline) == std::cv_status::no_timeout;
    lock.release();
    return woken;
  }

  bool WaitFor(Mutex& mutex, std::chrono::nanoseconds timeout) REQUIRES(mutex) {
    return WaitUntil(mutex, std::chrono::steady_clock::now() + timeout);
  }

  void Signal() { changed_.notify_one(); }
  void SignalAll() { changed_.notify_all(); }

 private:
  std::condition_variable changed_;
};

// A condition variable whose waits also end when a thread's stop is
// requested (std::jthread), for the threads that a close must be able to end
// at any moment. done is the caller's condition; it runs with the mutex held
// (annotate the lambda REQUIRES(mutex)).
class StoppableCondVar {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  StoppableCondVar() = default;
  StoppableCondVar(const StoppableCondVar&) = delete;
  StoppableCondVar& operator=(const StoppableCondVar&) = delete;

  // True when done() holds; false when stop was requested or the deadline
  // (none: no limit) passed first.
  template <class Done>
  bool Wait(Mutex& mutex, std::stop_token stop, std::optional<Deadline> deadline, Done done) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    const bool result = deadline ? changed_.wait_until(lock, std::move(stop), *deadline, std::move(done))
                                 : changed_.wait(lock, std::move(stop), std::move(done));
    lock.release();
    return result;
  }

  void SignalAll() { changed_.notify_all(); }

 private:
  std::condition_variable_any changed_;
};

}  // namespace dvr
