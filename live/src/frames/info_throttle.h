// The two 2-second throttles of the frame information messages (one for
// pictures, one for recording data). Each is shared by all sessions: in every
// period of 2 seconds only the first picture (or piece of recording data) of
// any session gets its record posted.
#pragma once

#include <atomic>
#include <cstdint>

namespace onwatch {

// True for exactly one caller once 2 seconds have passed since timer was last
// taken (or reset by StartRun); that caller's time becomes the new mark.
bool TakeInfoPeriod(std::atomic<uint64_t>& timer);

}  // namespace onwatch
