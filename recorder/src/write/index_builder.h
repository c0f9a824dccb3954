// The index records of one part: one for every second from the part's first
// second to its last, each pointing at the second's first key frame, or at
// the last key frame before it when the second has none.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dvr/recording_media.h"

namespace capturo {

class IndexBuilder {
 public:
  explicit IndexBuilder(const SYSTEMTIME& partStart);

  // A video record at offset of the data file with part stamp stampMs.
  // Appends the records that are settled by it to out.
  void AddVideo(uint32_t stampMs, uint32_t offset, bool keyFrame, std::vector<DvrIndexRecord>& out);
  // The part ends: appends the records still owed up to its last second.
  void Finish(std::vector<DvrIndexRecord>& out);

 private:
  struct KeyFrame {
    uint32_t stampMs;
    uint32_t offset;
    uint32_t frameNumber;
  };

  void Emit(int64_t second, const KeyFrame& target, std::vector<DvrIndexRecord>& out) const;

  int64_t startSecondMs_;      // the part's start time, milliseconds cut off
  uint32_t startSubsecondMs_;  // the milliseconds that were cut off
  int64_t nextSecond_ = 0;     // first second (after the start's) without a record
  int64_t lastSecond_ = -1;    // latest second a video record fell in
  uint32_t videoFrames_ = 0;
  std::optional<KeyFrame> lastKey_;
};

}  // namespace capturo
