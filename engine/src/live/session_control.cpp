// Stopping and waking a session's receiving thread; its figures.
#include "engine/src/live/session_control.h"

namespace dvrengine {

// Stores the stop flag before waking the transfers, so that the thread finds it set when it next
// asks stopping(). The wake runs under the mutex that AttachTransfers takes, so a detach waits for
// a Wake in progress and the transfers can be destroyed after it. Snapshot takes no lock.
void SessionControl::RequestStop() {
  stop_.store(true, std::memory_order_release);
  std::lock_guard lock(wakeMutex_);
  if (transfers_ != nullptr) transfers_->Wake();
}

void SessionControl::AttachTransfers(StreamTransfers* transfers) {
  std::lock_guard lock(wakeMutex_);
  transfers_ = transfers;
}

// Each counter is loaded by itself, so figures read while the thread runs may be of slightly
// different moments.
DvrEngineSessionStats SessionStats::Snapshot() const {
  DvrEngineSessionStats s{};
  s.picturesDecoded = picturesDecoded.load(std::memory_order_relaxed);
  s.picturesDelivered = picturesDelivered.load(std::memory_order_relaxed);
  s.bitsDelivered = bitsDelivered.load(std::memory_order_relaxed);
  s.audioDelivered = audioDelivered.load(std::memory_order_relaxed);
  s.eventsDelivered = eventsDelivered.load(std::memory_order_relaxed);
  s.losses = losses.load(std::memory_order_relaxed);
  s.decodeNs = decodeNs.load(std::memory_order_relaxed);
  s.convertNs = convertNs.load(std::memory_order_relaxed);
  s.callbackNs = callbackNs.load(std::memory_order_relaxed);
  s.threadNs = threadNs.load(std::memory_order_relaxed);
  return s;
}

}  // namespace dvrengine
