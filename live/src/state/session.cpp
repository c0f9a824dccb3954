// The session record's set-up, its locks, and the fixed-size text fields.
#include "live/src/state/session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace onwatch {

bool SessionLock::Acquire() {
  semaphore_.acquire();
  // Tested only after the semaphore is won, since the session may have been released during the
  // wait.
  if (released()) {
    // Pass the wake-up on to the next waiter.
    semaphore_.release();
    return false;
  }
  return true;
}

void SessionLock::Release() { semaphore_.release(); }

void SessionLock::ReleaseForGood() {
  // The flag must be set before the semaphore is released: in the other order a woken waiter could
  // still read false and take a released session's lock.
  released_.store(true, std::memory_order_release);
  semaphore_.release();
}

void SessionLockGuard::ReleaseSessionForGood() {
  if (!held_) return;
  // Emptied first, so that the guard's destructor does not release the semaphore a second time.
  held_ = false;
  session_.sessionLock().ReleaseForGood();
}

Session::Session(uint8_t number, bool statusOnly) : number_(number), statusOnly_(statusOnly) {
  record_.displayed = 1;
  std::snprintf(record_.name, sizeof record_.name, "Live%d", number);
  record_.frameSemaphore = &frameLock_;
  record_.sessionLock = &sessionLock_;
}

SessionAddress Session::Address() const {
  dvr::MutexLock lock(dataLock_);
  const DvrLoginParams& login = record_.login;
  return SessionAddress{std::string(FieldText(login.address)), login.httpPort, std::string(FieldText(login.userName)),
                        std::string(FieldText(login.password)), login.deviceType};
}

void Session::CreateKeptConnect() {
  keptConnect_ = std::make_unique<DvrConnectBlock>();
  // The record keeps a raw pointer into keptConnect_; a second call frees the earlier block, so
  // pointers taken from it before then dangle.
  record_.keptConnect = keptConnect_.get();
}

void CopyTextField(char* field, size_t fieldSize, std::string_view text) {
  if (fieldSize == 0) return;
  // With a field of 8 bytes, a text of 10 is cut to 7 and one zero follows; a text of 3 is
  // followed by five zeros.
  size_t n = std::min(text.size(), fieldSize - 1);
  if (n != 0) std::memmove(field, text.data(), n);  // an empty view may have no data at all
  std::memset(field + n, 0, fieldSize - n);
}

std::string_view FieldText(const char* field, size_t fieldSize) {
  const void* end = std::memchr(field, 0, fieldSize);
  return std::string_view(field, end ? static_cast<const char*>(end) - field : fieldSize);
}

}  // namespace onwatch
