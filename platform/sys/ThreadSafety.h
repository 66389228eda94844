// What each lock guards, said to the compiler: clang's thread-safety
// analysis checks, in the tree built with clang (the fuzz tree, where it is
// an error), that a member marked KIV_GUARDED_BY(lock) is only touched with
// that lock held, and that a function marked KIV_REQUIRES(lock) is only
// called so. Under g++ the macros are empty and the code is the same.
//
// The lock types say what they are: CKivRWLock and CRWSpinLock are
// capabilities, their scoped guards (OldReadLock, ScopedWriteLock, ...)
// scoped capabilities. std::mutex carries no annotations in libstdc++, so a
// member guarded by a plain mutex uses kiv::Mutex and kiv::MutexLock below
// instead of std::mutex and std::lock_guard.
//
// Where the analysis cannot follow the code (a lock held across a callback,
// a condition wait's predicate, which runs under the lock inside the wait),
// the narrowest KIV_NO_THREAD_SAFETY_ANALYSIS goes on that one function,
// with a comment saying why it is safe.
#pragma once

#include <mutex>

#if defined(__clang__)
#define KIV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KIV_THREAD_ANNOTATION(x)
#endif

#define KIV_CAPABILITY(x) KIV_THREAD_ANNOTATION(capability(x))
#define KIV_SCOPED_CAPABILITY KIV_THREAD_ANNOTATION(scoped_lockable)
#define KIV_GUARDED_BY(x) KIV_THREAD_ANNOTATION(guarded_by(x))
#define KIV_PT_GUARDED_BY(x) KIV_THREAD_ANNOTATION(pt_guarded_by(x))
#define KIV_REQUIRES(...) KIV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define KIV_REQUIRES_SHARED(...) KIV_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
#define KIV_ACQUIRE(...) KIV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KIV_ACQUIRE_SHARED(...) KIV_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
#define KIV_RELEASE(...) KIV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define KIV_RELEASE_SHARED(...) KIV_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
#define KIV_RELEASE_GENERIC(...) KIV_THREAD_ANNOTATION(release_generic_capability(__VA_ARGS__))
#define KIV_TRY_ACQUIRE(...) KIV_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define KIV_EXCLUDES(...) KIV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define KIV_ASSERT_CAPABILITY(x) KIV_THREAD_ANNOTATION(assert_capability(x))
#define KIV_RETURN_CAPABILITY(x) KIV_THREAD_ANNOTATION(lock_returned(x))
#define KIV_NO_THREAD_SAFETY_ANALYSIS KIV_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace kiv {

// A std::mutex the analysis knows. Taken only through MutexLock.
class KIV_CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex for its own lifetime, as std::unique_lock does.
class KIV_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) KIV_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  ~MutexLock() KIV_RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // For a std::condition_variable's wait, which releases and retakes the
  // lock inside: to the analysis, and to the code around the wait, it is
  // held throughout.
  std::unique_lock<std::mutex>& ForWait() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace kiv
