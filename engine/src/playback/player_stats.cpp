// Snapshots of a player's figures.
#include "engine/src/playback/player_stats.h"

namespace dvrengine {

DvrEnginePlayerStats PlayerStats::Snapshot() const {
  DvrEnginePlayerStats s{};
  s.picturesDecoded = picturesDecoded.load(std::memory_order_relaxed);
  s.picturesDelivered = picturesDelivered.load(std::memory_order_relaxed);
  s.framesDelivered = framesDelivered.load(std::memory_order_relaxed);
  s.soundsDelivered = soundsDelivered.load(std::memory_order_relaxed);
  s.noticesDelivered = noticesDelivered.load(std::memory_order_relaxed);
  s.readNs = readNs.load(std::memory_order_relaxed);
  s.decodeNs = decodeNs.load(std::memory_order_relaxed);
  s.convertNs = convertNs.load(std::memory_order_relaxed);
  s.callbackNs = callbackNs.load(std::memory_order_relaxed);
  s.threadNs = threadNs.load(std::memory_order_relaxed);
  return s;
}

}  // namespace dvrengine
