#pragma once
// Lock rules the compiler holds: under clang these mark which mutex guards
// a member and which locks a function takes, lets go or needs held, and
// -Wthread-safety refuses code that breaks them. Other compilers see
// nothing.

#if defined(__clang__)
#define ORVANE_LOCK_RULE(rule) __attribute__((rule))
#else
#define ORVANE_LOCK_RULE(rule)
#endif

// A class whose objects are locks.
#define ORVANE_CAPABILITY(kind) ORVANE_LOCK_RULE(capability(kind))
// A class whose objects hold a lock from construction to destruction.
#define ORVANE_SCOPED_CAPABILITY ORVANE_LOCK_RULE(scoped_lockable)

// The member is read and written only with `lock` held.
#define ORVANE_GUARDED_BY(lock) ORVANE_LOCK_RULE(guarded_by(lock))
// What the pointer member points to is read and written only with `lock` held.
#define ORVANE_PT_GUARDED_BY(lock) ORVANE_LOCK_RULE(pt_guarded_by(lock))

// The caller holds these locks; they are still held on return.
#define ORVANE_REQUIRES(...) ORVANE_LOCK_RULE(requires_capability(__VA_ARGS__))
// The function takes these locks (none named: the object itself) and returns holding them.
#define ORVANE_ACQUIRE(...) ORVANE_LOCK_RULE(acquire_capability(__VA_ARGS__))
// The function lets go of these locks (none named: the object itself).
#define ORVANE_RELEASE(...) ORVANE_LOCK_RULE(release_capability(__VA_ARGS__))
// The function takes the locks named after its first argument (none: the
// object itself) when it returns that first argument.
#define ORVANE_TRY_ACQUIRE(...) ORVANE_LOCK_RULE(try_acquire_capability(__VA_ARGS__))
// The caller must not hold these locks: the function takes them itself.
#define ORVANE_EXCLUDES(...) ORVANE_LOCK_RULE(locks_excluded(__VA_ARGS__))

// The function's body is not checked; each use says why the analysis
// cannot follow it.
#define ORVANE_NO_LOCK_CHECK ORVANE_LOCK_RULE(no_thread_safety_analysis)
