// DBRearrange, DBGetArrangeTime, DBSetPlayPos, DBGetPlayPos.
#include "dvr/ledgerly.h"
#include "dvr/platform.h"
#include "logdb/exports/export_guard.h"
#include "logdb/library/maintenance.h"
#include "logdb/library/play_positions.h"

using ledgerly::LibraryState;
using ledgerly::WithLibrary;

// Runs the host's maintenance and play position calls inside WithLibrary, which hands each one the
// library state. Pointers are tested before that, since the lambdas dereference the targets.
extern "C" DVR_EXPORT int DBRearrange(int full) {
  SYSTEMTIME now{};
  // Read before the library is entered, so a wait there doesn't shift the time the pass works
  // with.
  GetLocalTime(&now);
  return WithLibrary(0, [&](LibraryState& state) { return ledgerly::Rearrange(state, full != 0, now); });
}

extern "C" DVR_EXPORT int DBGetArrangeTime(SYSTEMTIME* target) {
  if (!target) return 0;
  return WithLibrary(0, [&](LibraryState& state) { return ledgerly::GetArrangeTime(state, *target); });
}

// Having no result, it drops a null name silently.
extern "C" DVR_EXPORT void DBSetPlayPos(const char* deviceName, SYSTEMTIME position) {
  if (!deviceName) return;
  WithLibrary([&](LibraryState& state) { ledgerly::SetPlayPos(state, deviceName, position); });
}

extern "C" DVR_EXPORT int DBGetPlayPos(const char* deviceName, SYSTEMTIME* target) {
  if (!deviceName || !target) return 0;
  return WithLibrary(0, [&](LibraryState& state) { return ledgerly::GetPlayPos(state, deviceName, *target); });
}
