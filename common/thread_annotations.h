// Clang's thread-safety attributes under short names, so that locking rules
// are written in declarations and checked by the clang build with
// -Wthread-safety: GUARDED_BY on a member names the lock that protects it,
// REQUIRES on a function the lock its caller must hold, ACQUIRED_AFTER on a
// lock the locks that must be taken before it. Other compilers see nothing.
#pragma once

#if defined(__clang__)
#define DVR_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define DVR_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks ("mutex", "session lock", ...).
#define CAPABILITY(x) DVR_THREAD_ANNOTATION(capability(x))
// On a class: an RAII guard that holds a lock for its lifetime.
#define SCOPED_CAPABILITY DVR_THREAD_ANNOTATION(scoped_lockable)

// On a member: read and written only with the lock held.
#define GUARDED_BY(x) DVR_THREAD_ANNOTATION(guarded_by(x))
// On a pointer member: what it points to is read and written only with the lock held.
#define PT_GUARDED_BY(x) DVR_THREAD_ANNOTATION(pt_guarded_by(x))

// On a lock: the locks that, when taken together with it, come first / after.
#define ACQUIRED_AFTER(...) DVR_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define ACQUIRED_BEFORE(...) DVR_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))

// On a function: the caller holds the lock (exclusively / at least shared).
#define REQUIRES(...) DVR_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) DVR_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// On a function: it takes / gives back the lock (this object's, without arguments).
#define ACQUIRE(...) DVR_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) DVR_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The same for a lock that many hold at once (a shared lock).
#define ACQUIRE_SHARED(...) DVR_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) DVR_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
// On a function: it takes the lock when it returns the given value.
#define TRY_ACQUIRE(...) DVR_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// On a function: the caller must not hold the lock (the function takes it).
#define EXCLUDES(...) DVR_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: it checks at run time that the lock is held.
#define ASSERT_CAPABILITY(x) DVR_THREAD_ANNOTATION(assert_capability(x))
// On a function: it returns a reference to the given lock.
#define RETURN_CAPABILITY(x) DVR_THREAD_ANNOTATION(lock_returned(x))

// On a function: not checked. Only where the analysis cannot follow a correct
// pattern; say why beside it.
#define NO_THREAD_SAFETY_ANALYSIS DVR_THREAD_ANNOTATION(no_thread_safety_analysis)
