// The video frames of a track a player plays: from first to last (to the end
// of the track as it grows when there is no last).
#pragma once

#include <cstddef>
#include <optional>

namespace dvrengine {

struct PlayRange {
  size_t first = 0;
  std::optional<size_t> last;
  bool empty = false;  // the range holds no frame at all
};

}  // namespace dvrengine
