// Keeping the engine's options.
#include "engine/src/live/engine_options.h"

#include <algorithm>

namespace dvrengine {

// Keeps a live engine's options behind one mutex, which each method holds for its whole body.
// Readers get copies, so a caller can work with a value through a long request while another
// thread replaces it; a change is seen from the next read on.
void EngineOptions::SetTimeouts(Timeouts timeouts) {
  std::lock_guard lock(mutex_);
  timeouts_ = timeouts;
}

Timeouts EngineOptions::timeouts() const {
  std::lock_guard lock(mutex_);
  return timeouts_;
}

void EngineOptions::SetStreamUrl(const std::string& address, int port, int channel, const std::string& url) {
  std::lock_guard lock(mutex_);
  if (url.empty()) {
    streamUrls_.erase({address, port, channel});
  } else {
    streamUrls_[{address, port, channel}] = url;
  }
}

std::optional<std::string> EngineOptions::StreamUrl(const std::string& address, int port, int channel) const {
  std::lock_guard lock(mutex_);
  auto found = streamUrls_.find({address, port, channel});
  if (found == streamUrls_.end()) return std::nullopt;
  return found->second;
}

bool EngineOptions::AddDiscoveryTarget(DiscoveryTarget target) {
  std::lock_guard lock(mutex_);
  // Checked before the limit, so repeating a known target succeeds even when the list is full.
  if (std::find(discoveryTargets_.begin(), discoveryTargets_.end(), target) != discoveryTargets_.end()) return true;
  if (discoveryTargets_.size() >= kMaxDiscoveryTargets) return false;
  discoveryTargets_.push_back(target);
  return true;
}

std::vector<DiscoveryTarget> EngineOptions::discoveryTargets() const {
  std::lock_guard lock(mutex_);
  return discoveryTargets_;
}

}  // namespace dvrengine
