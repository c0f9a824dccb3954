// What tells a player that the track it plays is still being written by
// someone else (a download), and how far it will reach.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dvrengine {

class TrackGrowth {
 public:
  virtual ~TrackGrowth() = default;
  // The paths of the parts begun beyond the first `known`, in order.
  virtual std::vector<std::string> PartsAfter(size_t known) = 0;
  // True once nothing more will be written.
  virtual bool Finished() = 0;
  // The device time the whole track will end at, once known (ms since 1970).
  virtual std::optional<int64_t> EndMs() = 0;
};

}  // namespace dvrengine
