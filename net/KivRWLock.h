// CKivRWLock: the reader/writer lock with time-outs that every data window,
// the stock table and the K-line cache files hold while rows are copied in
// (write) or painted and read (read). OldReadLock is its scoped read guard,
// ScopedWriteLock its scoped write guard.
//
// Built from three kernel objects:
//  - a mutex that serialises acquisition: whoever is acquiring holds it,
//    also while waiting for the lock to become free, so a waiting writer
//    keeps later readers and writers queued behind it;
//  - a manual-reset event, signalled exactly while the lock is free after
//    having been held (every acquisition resets it, the release that frees
//    the lock sets it);
//  - a critical section guarding the state and the reader count.
//
// Not re-entrant: a writer asking again waits for itself until its time-out.
//
// To the thread-safety analysis the lock is a capability and the guards are
// scoped capabilities; Lock and Unlock, whose mode is a run-time value, are
// not annotated, so a member guarded by a CKivRWLock is reached through the
// guards.
#pragma once

#include "platform/sys/KernelObjects.h"
#include "platform/sys/ThreadSafety.h"

class KIV_CAPABILITY("reader/writer lock") CKivRWLock {
 public:
  enum Mode { kWrite = 1, kRead = 2 };

  // Creates the objects: the event not signalled, the mutex unowned.
  CKivRWLock();
  ~CKivRWLock();
  CKivRWLock(const CKivRWLock&) = delete;
  CKivRWLock& operator=(const CKivRWLock&) = delete;

  // Takes the lock for writing (kWrite) or reading (kRead), waiting at most
  // timeoutMs for the mutex and again at most timeoutMs for the lock to
  // become free; a negative time-out (the program passes -1) waits forever.
  // True when held; false on time-out, with nothing taken. Any other mode
  // takes nothing and reports true.
  bool Lock(int mode, int timeoutMs);

  // Releases one hold of either kind; on a free lock it changes nothing.
  // Always true.
  bool Unlock();

 private:
  LONG state_ KIV_GUARDED_BY(criticalSection_);    // 0 free, 1 a writer, 2 readers
  LONG readers_ KIV_GUARDED_BY(criticalSection_);  // holders while state_ is 2
  HANDLE event_;
  HANDLE mutex_;
  CRITICAL_SECTION criticalSection_;
};

// Holds a CKivRWLock for reading for its own lifetime; a null lock makes it
// do nothing.
class KIV_SCOPED_CAPABILITY OldReadLock {
 public:
  explicit OldReadLock(CKivRWLock* lock) KIV_ACQUIRE_SHARED(lock);
  virtual ~OldReadLock() KIV_RELEASE();
  OldReadLock(const OldReadLock&) = delete;
  OldReadLock& operator=(const OldReadLock&) = delete;

 private:
  CKivRWLock* lock_;
};

// Holds a CKivRWLock for writing for its own lifetime, waiting without
// time-out; a null lock makes it do nothing. The writer's side of
// OldReadLock: a reply handler copying rows into a window holds it, the
// window's paint holds OldReadLock.
class KIV_SCOPED_CAPABILITY ScopedWriteLock {
 public:
  explicit ScopedWriteLock(CKivRWLock* lock) KIV_ACQUIRE(lock);
  ~ScopedWriteLock() KIV_RELEASE();
  ScopedWriteLock(const ScopedWriteLock&) = delete;
  ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;

 private:
  CKivRWLock* lock_;
};
