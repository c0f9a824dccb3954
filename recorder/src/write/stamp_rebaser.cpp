// Recording stamps from engine stamps.
#include "recorder/src/write/stamp_rebaser.h"

#include <algorithm>

namespace capturo {

uint32_t StampRebaser::Next(uint32_t engineStamp, uint32_t elapsedMs) {
  if (!started_) {
    started_ = true;
    base_ = engineStamp;
    return 0;
  }
  // The difference is taken modulo 2^32, so a stamp counter that wraps runs on.
  int64_t stamp = static_cast<uint32_t>(engineStamp - base_);
  if (stamp < latest_ - kMostBehindMs || stamp > latest_ + kMostAheadMs) {
    stamp = std::max<int64_t>(latest_, elapsedMs);
    base_ = engineStamp - static_cast<uint32_t>(stamp);
  }
  stamp = std::max<int64_t>(stamp, 0);
  latest_ = std::max(latest_, stamp);
  return static_cast<uint32_t>(stamp);
}

}  // namespace capturo
