// What host calls change in a running session and its receiving thread reads:
// the stop request, the display mode, the channel shown; and the figures the
// thread keeps that the host may read.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "dvr/engine.h"
#include "engine/src/net/stream_transfers.h"

namespace dvrengine {

class SessionControl {
 public:
  explicit SessionControl(int channel) : channel_(channel) {}

  bool stopping() const { return stop_.load(std::memory_order_acquire); }
  // Asks the thread to end and wakes it from a wait for traffic.
  void RequestStop();

  int displayMode() const { return displayMode_.load(std::memory_order_relaxed); }
  void SetDisplayMode(int mode) { displayMode_.store(mode, std::memory_order_relaxed); }

  int channel() const { return channel_.load(std::memory_order_acquire); }
  void SetChannel(int channel) { channel_.store(channel, std::memory_order_release); }

  // The receiving thread names the transfers it waits on, so that a stop
  // can wake it; null when it waits on none.
  void AttachTransfers(StreamTransfers* transfers);

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> displayMode_{2};
  std::atomic<int> channel_;
  std::mutex wakeMutex_;
  StreamTransfers* transfers_ = nullptr;  // guarded by wakeMutex_
};

struct SessionStats {
  std::atomic<uint64_t> picturesDecoded{0};
  std::atomic<uint64_t> picturesDelivered{0};
  std::atomic<uint64_t> bitsDelivered{0};
  std::atomic<uint64_t> audioDelivered{0};
  std::atomic<uint64_t> eventsDelivered{0};
  std::atomic<uint64_t> losses{0};
  std::atomic<uint64_t> decodeNs{0};
  std::atomic<uint64_t> convertNs{0};
  std::atomic<uint64_t> callbackNs{0};
  std::atomic<uint64_t> threadNs{0};

  static void Add(std::atomic<uint64_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
  DvrEngineSessionStats Snapshot() const;
};

}  // namespace dvrengine
