// The maintenance run: the event log is trimmed to its newest rows, the logs
// are renumbered without gaps, and in a full run every recording row is
// checked against its file on disk.
#pragma once

#include "dvr/types.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

inline constexpr int kEventLogLimit = 1000;
// A recorded data file below this size holds no recording.
inline constexpr unsigned kSmallestRecording = 1024;

// Full run: 1 when the time of the run (now) was stored, else 0. Partial run
// (LOG trimmed, LOG and addressbook renumbered): 0. The counters follow the
// renumbered rows in memory. The run is one transaction; it leaves the cursor
// closed.
int Rearrange(LibraryState& state, bool full, const SYSTEMTIME& now);

// 1 when ArrangeTime has a row: target receives its time, or all zeros when
// it holds no date-time. 0 otherwise, target untouched.
int GetArrangeTime(LibraryState& state, SYSTEMTIME& target);

}  // namespace ledgerly
