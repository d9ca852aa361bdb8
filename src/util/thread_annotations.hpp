#pragma once
// Clang's thread-safety attributes: which mutex guards a member, which a function needs, and the
// order mutexes are taken in. The `thread_safety.*` tests compile the annotated sources with
// clang's -Wthread-safety; under any other compiler the macros are empty.

#if defined(__clang__)
#define VESK_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define VESK_THREAD_ATTRIBUTE(x)
#endif

// A type whose objects are locks (or lock-order marks) named `x` in the messages.
#define CAPABILITY(x) VESK_THREAD_ATTRIBUTE(capability(x))
// A type whose objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY VESK_THREAD_ATTRIBUTE(scoped_lockable)
// The member is read and written only with the mutex held (shared suffices to read).
#define GUARDED_BY(x) VESK_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) VESK_THREAD_ATTRIBUTE(pt_guarded_by(x))
// The lock order: this mutex is taken before / after the named ones, never the other way round.
#define ACQUIRED_BEFORE(...) VESK_THREAD_ATTRIBUTE(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) VESK_THREAD_ATTRIBUTE(acquired_after(__VA_ARGS__))
// The caller holds the mutex (exclusively, or at least shared).
#define REQUIRES(...) VESK_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) VESK_THREAD_ATTRIBUTE(requires_shared_capability(__VA_ARGS__))
// The function takes or lets go of the mutex.
#define ACQUIRE(...) VESK_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) VESK_THREAD_ATTRIBUTE(acquire_shared_capability(__VA_ARGS__))
#define RELEASE(...) VESK_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) VESK_THREAD_ATTRIBUTE(release_shared_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) VESK_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
// The caller must not hold the mutex: the function takes it.
#define EXCLUDES(...) VESK_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define RETURN_CAPABILITY(x) VESK_THREAD_ATTRIBUTE(lock_returned(x))
// Leaves a function out of the analysis: only for the lock types' own bodies.
#define NO_THREAD_SAFETY_ANALYSIS VESK_THREAD_ATTRIBUTE(no_thread_safety_analysis)
