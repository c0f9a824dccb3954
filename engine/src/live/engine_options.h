// The options a host sets on a live engine: time-outs, stream URLs that stand
// in for devices' own picture streams, and the broadcast search's targets.
// Any thread; each read returns a copy.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/src/net/discovery.h"
#include "engine/src/net/timeouts.h"

namespace dvrengine {

class EngineOptions {
 public:
  static constexpr size_t kMaxDiscoveryTargets = 64;

  void SetTimeouts(Timeouts timeouts);
  Timeouts timeouts() const;

  // url empty: removes.
  void SetStreamUrl(const std::string& address, int port, int channel, const std::string& url);
  std::optional<std::string> StreamUrl(const std::string& address, int port, int channel) const;

  bool AddDiscoveryTarget(DiscoveryTarget target);
  std::vector<DiscoveryTarget> discoveryTargets() const;

 private:
  mutable std::mutex mutex_;
  Timeouts timeouts_;
  std::map<std::tuple<std::string, int, int>, std::string> streamUrls_;
  std::vector<DiscoveryTarget> discoveryTargets_;
};

}  // namespace dvrengine
