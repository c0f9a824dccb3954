// The maintenance run: the event log is trimmed to its newest rows, the logs
// are renumbered without gaps, and in a full run every recording row is
// checked against its file on disk. The run streams: it reads each table from
// a snapshot as it goes and writes in batches of their own transactions
// (maintenance_batch.h), so that its memory does not grow with the tables and
// the other exports get their turns between its batches (the cursor's
// excepted: the run uses it).
#pragma once

#include "dvr/types.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

inline constexpr int kEventLogLimit = 1000;

// Full run: 1 when the time of the run (now) was stored, else 0. Partial run
// (LOG trimmed, LOG and addressbook renumbered): 0. The counters follow the
// renumbered rows in memory. It leaves the cursor closed.
// On the server the run is one transaction (maintenance_on_server.h).
int Rearrange(LibraryState& state, bool full, const SYSTEMTIME& now);

// 1 when ArrangeTime has a row: target receives its time, or all zeros when
// it holds no date-time. 0 otherwise, target untouched.
int GetArrangeTime(LibraryState& state, SYSTEMTIME& target);

}  // namespace ledgerly
