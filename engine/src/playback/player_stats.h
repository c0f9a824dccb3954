// What a player has done, counted on its thread and read by the host at any
// time (DvrPlaybackEngineGetPlayerStats).
#pragma once

#include <atomic>
#include <cstdint>

#include "dvr/engine.h"

namespace dvrengine {

struct PlayerStats {
  std::atomic<uint64_t> picturesDecoded{0};
  std::atomic<uint64_t> picturesDelivered{0};
  std::atomic<uint64_t> framesDelivered{0};
  std::atomic<uint64_t> soundsDelivered{0};
  std::atomic<uint64_t> noticesDelivered{0};
  std::atomic<uint64_t> readNs{0};
  std::atomic<uint64_t> decodeNs{0};
  std::atomic<uint64_t> convertNs{0};
  std::atomic<uint64_t> callbackNs{0};
  std::atomic<uint64_t> threadNs{0};

  static void Add(std::atomic<uint64_t>& counter) { counter.fetch_add(1, std::memory_order_relaxed); }
  DvrEnginePlayerStats Snapshot() const;
};

// The figures of two players (or two spells of one slot) together.
DvrEnginePlayerStats Sum(const DvrEnginePlayerStats& a, const DvrEnginePlayerStats& b);

}  // namespace dvrengine
