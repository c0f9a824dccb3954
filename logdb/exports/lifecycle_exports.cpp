// DBSetPassword, DBDllInitial, DBDllClose, DBGetVersion.
#include "dvr/ledgerly.h"
#include "exports/export_guard.h"

namespace ledgerly {

LibraryGlobals& Globals() {
  // Destroyed when the library is unloaded or the process ends: a host that
  // never called DBDllClose still gets its counters written and its file
  // closed.
  static LibraryGlobals globals;
  return globals;
}

}  // namespace ledgerly

using ledgerly::Globals;
using ledgerly::LibraryState;

extern "C" DVR_EXPORT int DBSetPassword(const char* password) {
  if (!password || !*password) return 0;
  try {
    std::lock_guard lock(Globals().exportLock);
    Globals().password = password;
    return 1;
  } catch (...) {
    return 0;
  }
}

extern "C" DVR_EXPORT int DBDllInitial(const char* folder, const char* fileName) {
  try {
    ledgerly::LibraryGlobals& globals = Globals();
    std::lock_guard lock(globals.exportLock);
    if (globals.state) return 1;
    if (!folder || !fileName) return 0;
    globals.state = std::make_unique<LibraryState>(folder, fileName, globals.password);
    return globals.state->ready() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" DVR_EXPORT void DBDllClose(void) {
  try {
    ledgerly::LibraryGlobals& globals = Globals();
    std::lock_guard lock(globals.exportLock);
    globals.state.reset();
  } catch (...) {
  }
}

extern "C" DVR_EXPORT int DBGetVersion(void) {
  return ledgerly::WithLibrary(0, [](LibraryState& state) { return state.version(); });
}
