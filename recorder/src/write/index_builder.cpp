// One index record per second.
#include "recorder/src/write/index_builder.h"

#include <algorithm>

#include "recorder/src/media/civil_time.h"

namespace capturo {

// Turns a part's video records into one index record per calendar second. Seconds are counted from
// the start time with its milliseconds cut off, so in a part starting at .700 a stamp of 400 falls
// in second 1. AddVideo settles the seconds that have passed, and Finish settles the rest once no
// more video follows.
IndexBuilder::IndexBuilder(const SYSTEMTIME& partStart)
    : startSecondMs_(ToMilliseconds(partStart) - partStart.wMilliseconds),
      startSubsecondMs_(partStart.wMilliseconds) {}

void IndexBuilder::Emit(int64_t second, const KeyFrame& target, std::vector<DvrIndexRecord>& out) const {
  DvrIndexRecord record{};
  record.stampMs = target.stampMs;
  record.offset = target.offset;
  record.frameNumber = target.frameNumber;
  record.time = FromMilliseconds(startSecondMs_ + second * 1000);
  out.push_back(record);
}

void IndexBuilder::AddVideo(uint32_t stampMs, uint32_t offset, bool keyFrame, std::vector<DvrIndexRecord>& out) {
  const int64_t second = (static_cast<int64_t>(startSubsecondMs_) + stampMs) / 1000;
  // Seconds passed without a key frame of their own point at the last one.
  if (lastKey_) {
    for (; nextSecond_ < second; ++nextSecond_) Emit(nextSecond_, *lastKey_, out);
  }
  if (keyFrame) {
    lastKey_ = KeyFrame{stampMs, offset, videoFrames_};
    // A second key frame in the same second adds no record but becomes the target for later
    // seconds. With keys in seconds 0 and 3, seconds 1 and 2 point at the first.
    if (nextSecond_ <= second) {
      nextSecond_ = second;
      Emit(nextSecond_++, *lastKey_, out);
    }
  }
  lastSecond_ = std::max(lastSecond_, second);
  // Incremented last, so frame numbers count from 0 within the part.
  ++videoFrames_;
}

void IndexBuilder::Finish(std::vector<DvrIndexRecord>& out) {
  if (!lastKey_) return;
  for (; nextSecond_ <= lastSecond_; ++nextSecond_) Emit(nextSecond_, *lastKey_, out);
}

}  // namespace capturo
