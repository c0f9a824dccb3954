// Stamps of a recording, counted from its first record. The engine's stamps
// are kept as they run while they run plausibly; when they jump backwards or
// far ahead (a stream that restarted after a loss) the recording continues
// from the time that really passed, so its stamps never run backwards by more
// than a little and never leap past the clock.
#pragma once

#include <cstdint>

namespace capturo {

class StampRebaser {
 public:
  // How far a stamp may fall behind the latest (sound and pictures of one
  // stream arrive a little out of step) or run ahead of it (a gap in the stream).
  static constexpr int64_t kMostBehindMs = 2000;
  static constexpr int64_t kMostAheadMs = 10000;

  // The recording's stamp of a record with the engine's stamp engineStamp that
  // arrived elapsedMs after the recording's first record. The first call gives 0.
  uint32_t Next(uint32_t engineStamp, uint32_t elapsedMs);

 private:
  bool started_ = false;
  uint32_t base_ = 0;     // engine stamp of recording stamp 0
  int64_t latest_ = 0;    // highest recording stamp so far
};

}  // namespace capturo
