/*
 * Tracks open streams: each StreamTicket lists its stream while it lives, and DropAll closes
 * nothing itself but raises a generation number that tickets compare with their own in ShouldEnd.
 */
#include "sim/src/device/stream_registry.h"

namespace dvrsim {

StreamTicket::StreamTicket(StreamRegistry& registry, OpenStream stream) : registry_(registry) {
  std::lock_guard lock(registry_.mutex_);
  entry_ = registry_.streams_.insert(registry_.streams_.end(), std::move(stream));
  // Read under the same lock as the insertion, so a ticket counted by DropAll always holds an
  // older generation.
  generation_ = registry_.generation_.load();
}

StreamTicket::~StreamTicket() {
  std::lock_guard lock(registry_.mutex_);
  registry_.streams_.erase(entry_);
}

bool StreamTicket::ShouldEnd() const {
  return registry_.shutdown_.load() || registry_.generation_.load() != generation_;
}

int StreamRegistry::DropAll() {
  std::lock_guard lock(mutex_);
  ++generation_;
  return static_cast<int>(streams_.size());
}

void StreamRegistry::Shutdown() {
  // Unlike a new generation, this flag also ends streams opened later.
  shutdown_ = true;
  DropAll();
}

std::vector<OpenStream> StreamRegistry::Snapshot() const {
  std::lock_guard lock(mutex_);
  return {streams_.begin(), streams_.end()};
}

}  // namespace dvrsim
