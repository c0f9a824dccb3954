// The status a DVR reports with each picture: with bit 7 set there is no
// channel to follow, otherwise the low 4 bits name the channel shown; bit 6
// clear is announced once until it is set again; the low 5 bits label the
// channel of a DVR that accepts channel selection. The session follows whether
// the channel shown is a PTZ camera (its PTZ channel flag and current
// channel); each change of that state is announced once.
#pragma once

#include <cstdint>

#include "live/src/frames/display_record.h"

namespace onwatch {

inline constexpr int32_t kDvrStatusBit7 = 0x80;
inline constexpr int32_t kDvrStatusBit6 = 0x40;

// Applies status to the session; a channel label for the title text goes into
// display. Caller as for ComposeDisplayRecord.
FrameNotices TrackDvrStatus(int32_t status, DvrLiveSession& record, const DvrConnectBlock& kept,
                            DvrDisplayRecord& display);

}  // namespace onwatch
