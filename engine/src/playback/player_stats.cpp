// Snapshots of a player's figures.
#include "engine/src/playback/player_stats.h"

namespace dvrengine {

// Copies a player's live counters into a plain struct, and adds two such structs field by field.
// Each counter is loaded on its own in relaxed order, so a snapshot taken while the player's
// thread counts on may mix moments: a picture can be in one figure and not yet in the next.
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

// Works on finished snapshots, so it touches no atomics. A figure left out here, or in Snapshot,
// stays at the zero that the empty braces give it.
DvrEnginePlayerStats Sum(const DvrEnginePlayerStats& a, const DvrEnginePlayerStats& b) {
  DvrEnginePlayerStats s{};
  s.picturesDecoded = a.picturesDecoded + b.picturesDecoded;
  s.picturesDelivered = a.picturesDelivered + b.picturesDelivered;
  s.framesDelivered = a.framesDelivered + b.framesDelivered;
  s.soundsDelivered = a.soundsDelivered + b.soundsDelivered;
  s.noticesDelivered = a.noticesDelivered + b.noticesDelivered;
  s.readNs = a.readNs + b.readNs;
  s.decodeNs = a.decodeNs + b.decodeNs;
  s.convertNs = a.convertNs + b.convertNs;
  s.callbackNs = a.callbackNs + b.callbackNs;
  s.threadNs = a.threadNs + b.threadNs;
  return s;
}

}  // namespace dvrengine
