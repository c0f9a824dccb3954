// The maintenance run on the database server, which other viewers log to at
// the same time: one transaction that first takes the LogID row, so that
// their logging waits for it and then goes on with the counters it leaves,
// never between its steps. The server does the work (the rows never come to
// the viewer), in statements of the dialect:
//   LOG keeps its newest kEventLogLimit rows (highest IDs);
//   LOG and addressbook, and in a full run RECORDLOG, downloadlog and
//   MissObjlog, are renumbered 1, 2, 3... in ID order (a value that is not a
//   32-bit integer counts as 0, ties in the order the rows were logged), and
//   each counter is set one above its table's rows;
//   a full run stores its time.
// A full run checks no recordings' files: on a shared log most rows name
// files on other viewers' disks, which this viewer would find missing and
// delete.
#pragma once

#include "dvr/types.h"
#include "logdb/library/library_state.h"

namespace ledgerly {

// As Rearrange: 1 when a full run stored its time, else 0; nothing is
// changed when any step fails.
int RearrangeOnServer(LibraryState& state, bool full, const SYSTEMTIME& now) REQUIRES(state.writeLock());

}  // namespace ledgerly
