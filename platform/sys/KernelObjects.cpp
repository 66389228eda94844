/*
 * Implements events, mutexes and semaphores on top of HandleObject, where the creator's reference
 * is the handle and Set, Reset and Release find the object again through a checked cast. Every
 * state change happens under the object's mutex_. A change that can let a thread through wakes
 * every waiter on changed_, and each woken waiter retries TryAcquireLocked, so only as many pass
 * as the state allows. WaitForSingleObject and CloseHandle work on any kind of object through the
 * base class. Critical sections are recursive pthread mutexes and have nothing to do with handles.
 */
#include "platform/sys/KernelObjects.h"

#include <chrono>
#include <thread>

#include "platform/sys/HandleObject.h"

namespace kiv {

DWORD HandleObject::Wait(DWORD timeoutMs) {
  // Our own reference keeps the object alive should its handle be closed
  // by another thread while we sleep.
  AddRef();
  bool acquired;
  {
    MutexLock lock(mutex_);
    // Counted under the lock the waker takes, so WaitingThreadsForTesting counts this thread from
    // before its first check until after its last.
    ++waiting_;
    // The wait calls the predicate with mutex_ held; the analysis cannot
    // see through the condition variable.
    auto ready = [this]() KIV_NO_THREAD_SAFETY_ANALYSIS { return TryAcquireLocked(); };
    if (timeoutMs == INFINITE) {
      changed_.wait(lock.ForWait(), ready);
      acquired = true;
    } else {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      // wait_until tests the predicate before it first sleeps and once more at the deadline, so
      // timeoutMs 0 is a poll that still takes a ready object.
      acquired = changed_.wait_until(lock.ForWait(), deadline, ready);
    }
    --waiting_;
  }
  // Runs only after waiting_ is lowered and the lock is released, because if this is the last
  // reference the object, mutex_ included, is deleted here.
  Release();
  return acquired ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

int HandleObject::WaitingThreads() {
  MutexLock lock(mutex_);
  return waiting_;
}

namespace {

class Event : public HandleObject {
 public:
  Event(bool manualReset, bool signalled, const char* name)
      : HandleObject(name), manualReset_(manualReset), signalled_(signalled) {}

  void Set() {
    MutexLock lock(mutex_);
    signalled_ = true;
    // Every waiter wakes. For an auto-reset event the first to run TryAcquireLocked clears the
    // signal and the others sleep again, so one thread passes per Set.
    changed_.notify_all();
  }
  void Reset() {
    MutexLock lock(mutex_);
    signalled_ = false;
  }

 protected:
  bool TryAcquireLocked() override {
    if (!signalled_) return false;
    if (!manualReset_) signalled_ = false;
    return true;
  }

 private:
  const bool manualReset_;
  bool signalled_;
};

class MutexObject : public HandleObject {
 public:
  MutexObject(bool initialOwner, const char* name) : HandleObject(name) {
    if (initialOwner) {
      owner_ = std::this_thread::get_id();
      depth_ = 1;
    }
  }

  // Hides HandleObject::Release: called on a MutexObject pointer, this name gives up one hold of
  // ownership, not a reference.
  bool Release() {
    MutexLock lock(mutex_);
    if (depth_ == 0 || owner_ != std::this_thread::get_id()) return false;
    // Only the owner's last hold frees the mutex and wakes waiters; at depth_ 2 the first call
    // just lowers it to 1.
    if (--depth_ == 0) {
      owner_ = std::thread::id();
      changed_.notify_all();
    }
    return true;
  }

 protected:
  bool TryAcquireLocked() override {
    std::thread::id self = std::this_thread::get_id();
    // The owner passes again and deepens its hold: waiting twice gives depth_ 2, which needs two
    // ReleaseMutex calls.
    if (depth_ > 0 && owner_ != self) return false;
    owner_ = self;
    ++depth_;
    return true;
  }

 private:
  std::thread::id owner_;
  unsigned depth_ = 0;  // recursive holds of owner_
};

class Semaphore : public HandleObject {
 public:
  Semaphore(LONG initial, LONG maximum, const char* name) : HandleObject(name), count_(initial), maximum_(maximum) {}

  bool Release(LONG count, LONG* previous) {
    MutexLock lock(mutex_);
    // Written as a difference so that count_ + count is never computed past the maximum. With
    // maximum_ 5 and count_ 3, releasing 2 reaches 5, while releasing 3 fails and changes nothing.
    if (count < 1 || count > maximum_ - count_) return false;
    if (previous) *previous = count_;
    count_ += count;
    changed_.notify_all();
    return true;
  }

 protected:
  bool TryAcquireLocked() override {
    if (count_ == 0) return false;
    --count_;
    return true;
  }

 private:
  LONG count_;
  const LONG maximum_;
};

template <typename T>
T* As(HANDLE handle) {
  // A null handle or an object of another kind gives null, so SetEvent on a semaphore handle
  // returns FALSE without touching it.
  return dynamic_cast<T*>(HandleObject::FromHandle(handle));
}

}  // namespace

int WaitingThreadsForTesting(HANDLE handle) {
  HandleObject* object = HandleObject::FromHandle(handle);
  return object ? object->WaitingThreads() : 0;
}

}  // namespace kiv

using kiv::As;
using kiv::HandleObject;

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char* name) {
  return (new kiv::Event(manualReset != FALSE, initialState != FALSE, name))->AsHandle();
}

BOOL SetEvent(HANDLE event) {
  kiv::Event* object = As<kiv::Event>(event);
  if (!object) return FALSE;
  object->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  kiv::Event* object = As<kiv::Event>(event);
  if (!object) return FALSE;
  object->Reset();
  return TRUE;
}

HANDLE CreateMutexA(void*, BOOL initialOwner, const char* name) {
  return (new kiv::MutexObject(initialOwner != FALSE, name))->AsHandle();
}

BOOL ReleaseMutex(HANDLE mutex) {
  kiv::MutexObject* object = As<kiv::MutexObject>(mutex);
  return object && object->Release() ? TRUE : FALSE;
}

HANDLE CreateSemaphoreA(void*, LONG initialCount, LONG maximumCount, const char* name) {
  if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) return nullptr;
  return (new kiv::Semaphore(initialCount, maximumCount, name))->AsHandle();
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
  kiv::Semaphore* object = As<kiv::Semaphore>(semaphore);
  return object && object->Release(releaseCount, previousCount) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  HandleObject* object = HandleObject::FromHandle(handle);
  return object ? object->Wait(timeoutMs) : WAIT_FAILED;
}

BOOL CloseHandle(HANDLE handle) {
  HandleObject* object = HandleObject::FromHandle(handle);
  if (!object) return FALSE;
  // Drops the creator's reference. A thread still inside Wait holds its own, so the object lives
  // until that wait returns.
  object->Release();
  return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // The owner may enter again and must leave once for each enter.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

// The primitives themselves: the pthread calls they make carry no
// annotations, so the analysis is told what they do by their declarations.
void EnterCriticalSection(CRITICAL_SECTION* section) KIV_NO_THREAD_SAFETY_ANALYSIS {
  pthread_mutex_lock(&section->mutex);
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) KIV_NO_THREAD_SAFETY_ANALYSIS {
  // Returns TRUE on success, including when the owner enters again; a section held by another
  // thread gives FALSE at once.
  return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) KIV_NO_THREAD_SAFETY_ANALYSIS {
  pthread_mutex_unlock(&section->mutex);
}

void DeleteCriticalSection(CRITICAL_SECTION* section) { pthread_mutex_destroy(&section->mutex); }

BOOL SwitchToThread() {
  std::this_thread::yield();
  return TRUE;
}
