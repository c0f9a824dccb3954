// SetServerExtraParam: switching the extra option and the engine's selection mask.
#include "live/src/session/extra_option.h"

#include <vector>

#include "live/src/state/device_types.h"
#include "live/src/state/library_state.h"

namespace onwatch {

namespace {

enum Kind { kSwitchOne = 1, kSelectOne = 2, kSelectEnabled = 3 };

uint32_t Bit(int session) { return session >= 1 && session <= 16 ? 1u << (session - 1) : 0u; }

// The extra option block of a session that has the option, or nullptr.
DvrExtraOptionBlock* OptionOf(Session& session) REQUIRES(session.dataLock()) {
  // The pointer is to be used only while the data lock is still held; code that lets go of the
  // lock calls this again.
  if (!device_types::HasExtraOption(session.record().login.deviceType)) return nullptr;
  return session.extraOption();
}

// Calls f(session, option) for every session with the option, under each one's data lock.
template <typename F>
void ForEachWithOption(LibraryState& state, F&& f) {
  // Locks one session at a time, so f must not take that session's data lock again.
  for (const auto& session : state.sessions.All()) {
    dvr::MutexLock lock(session->dataLock());
    if (DvrExtraOptionBlock* option = OptionOf(*session)) f(*session, *option);
  }
}

int SwitchOne(LibraryState& state, int n, int* value) {
  std::shared_ptr<Session> session = state.sessions.Find(n);
  if (!session || value == nullptr) return 0;
  {
    dvr::MutexLock lock(session->dataLock());
    DvrExtraOptionBlock* option = OptionOf(*session);
    if (option == nullptr) return 0;
    // Stored before the lost check on purpose of order: a lost session still keeps the setting,
    // and Relogin copies it into the connect block.
    option->enabled = *value;
  }
  if (session->lost()) return 0;
  const Engine engine = state.CurrentEngine();
  if (engine.Control(n, DVR_CONTROL_EXTRA_OPTION, *value) != 1) return 0;
  {
    // The lock was released for the engine call, so the block is looked up afresh.
    dvr::MutexLock lock(session->dataLock());
    if (DvrExtraOptionBlock* option = OptionOf(*session)) option->selected = *value != 0 ? 1 : 0;
  }
  // Switching on ends here with the mask untouched. Switching off also clears the engine's whole
  // mask, not just this session's bit.
  if (*value != 0) return 1;
  return engine.Control(0, DVR_CONTROL_EXTRA_OPTION_MASK, 0) == 1 ? 1 : 0;
}

// An n of 0 sends an empty mask. The engine is asked first, so on failure the sessions keep their
// selected marks.
int SelectOne(LibraryState& state, int n) {
  if (n < 0 || n > 16) return 0;
  const Engine engine = state.CurrentEngine();
  if (engine.Control(0, DVR_CONTROL_EXTRA_OPTION_MASK, static_cast<int>(Bit(n))) != 1) return 0;
  ForEachWithOption(state,
                    [&](Session& session, DvrExtraOptionBlock& option) { option.selected = session.number() == n; });
  return 1;
}

// A nonzero *value picks every enabled session, zero only session n if enabled. With 1 and 3
// enabled, nonzero gives mask 0x5, and zero with n = 3 gives 0x4.
int SelectEnabled(LibraryState& state, int n, int* value) {
  if (value == nullptr || n < 0 || n > 16) return 0;
  uint32_t mask = 0;
  ForEachWithOption(state, [&](Session& session, DvrExtraOptionBlock& option) {
    if (option.enabled != 0 && (*value != 0 || session.number() == n)) mask |= Bit(session.number());
  });
  const Engine engine = state.CurrentEngine();
  if (engine.Control(0, DVR_CONTROL_EXTRA_OPTION_MASK, static_cast<int>(mask)) != 1) return 0;
  // Runs only after the engine took the mask. With a nonzero *value, sessions that are not enabled
  // keep their mark as it was.
  ForEachWithOption(state, [&](Session& session, DvrExtraOptionBlock& option) {
    if (*value != 0) {
      if (option.enabled != 0) option.selected = 1;
    } else {
      option.selected = n != 0 && session.number() == n;
    }
  });
  return 1;
}

}  // namespace

// The value pointer matters for kinds 1 and 3, which return 0 when it is null; kind 2 ignores it.
int SetExtraOption(LibraryState& state, int session, int kind, int* value) {
  switch (kind) {
    case kSwitchOne: return SwitchOne(state, session, value);
    case kSelectOne: return SelectOne(state, session);
    case kSelectEnabled: return SelectEnabled(state, session, value);
    default: return 0;
  }
}

}  // namespace onwatch
