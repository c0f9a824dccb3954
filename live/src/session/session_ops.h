// The session operations of login, logout and the reconnect worker, on
// sessions the caller already holds.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/state/session.h"

namespace onwatch {

// A new session (Login with parameters). Returns the session number, 0 when
// every slot is taken or a text of the block is not NUL-terminated, -1 when
// memory cannot be had, or the engine's failing answer.
int LoginNewSession(HWND window, DvrLoginParams& parameters, int* audioNow, unsigned short volume);

// Logs a lost session in again; the caller holds its session lock.
int Relogin(Session& session);

// StartRun on a session whose lock the caller holds.
void StartRunLocked(Session& session, const DvrCallbackPair* display, const DvrCallbackPair* second);
void StartRunAfterRelogin(Session& session);

// Logout of session number n: 1 if it existed.
int LogoutSession(int n);

// Frees a session: removes it from its slot and wakes every thread waiting
// for its lock (they find it released). The caller holds the session lock and
// gives it up with this call.
void ReleaseSession(Session& session);
// The same for a session whose lock is not held (library close).
void ReleaseUnheldSession(Session& session);

}  // namespace onwatch
