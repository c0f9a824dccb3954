// The session operations of login, logout, StartRun and the reconnect worker.
// The session lock is taken through a SessionLockGuard and handed on by
// passing the guard: a function that needs the lock held takes the guard, and
// the session's release (ReleaseSession) keeps the lock for good through it.
#pragma once

#include "dvr/onwatch.h"
#include "live/src/state/session.h"

namespace onwatch {

class LibraryState;

// Login with parameters: a new session. Returns the session number, 0 when
// every slot is taken or a text of the block is not NUL-terminated, -1 when
// memory cannot be had, or the engine's failing answer.
int LoginNewSession(LibraryState& state, HWND window, DvrLoginParams& parameters, int* audioNow,
                    unsigned short volume);
// Login without parameters: session n logged in again, when it exists and is
// not logging out (0 otherwise).
int LoginAgain(LibraryState& state, int n);
// Logs a lost session in again.
int Relogin(LibraryState& state, SessionLockGuard& held);

// StartRun: the pictures of session n start (nothing when it is gone or
// logging out).
void StartRun(LibraryState& state, int n, const DvrCallbackPair* display, const DvrCallbackPair* second);
void StartRunLocked(LibraryState& state, SessionLockGuard& held, const DvrCallbackPair* display,
                    const DvrCallbackPair* second);
void StartRunAfterRelogin(LibraryState& state, SessionLockGuard& held);

// Logout of session number n: 1 if it existed.
int LogoutSession(LibraryState& state, int n);

// Frees the guard's session: removes it from its slot and keeps its lock for
// good, waking every thread waiting for it (they find it released).
void ReleaseSession(LibraryState& state, SessionLockGuard& held);
// The same for a session whose lock is not held (library close).
void ReleaseUnheldSession(LibraryState& state, Session& session);

}  // namespace onwatch
