// The shared state behind a liveness reference: whether the object it stands
// for (a window, or an object with a Lifeline) may still be called back.
//
// Callbacks run under the token's lock, so Revoke waits for a callback that
// is running right now and keeps every later one from running. A callback
// may read its object and post to windows, but must not wait for the thread
// that revokes (no SendMessage to a window of it): that thread may be blocked
// in Revoke.
//
// Revoked() answers without the lock, for callers that hold a lock of their
// own which a callback may take (the connection manager's lists).
#pragma once

#include <atomic>
#include <utility>

#include "platform/sys/ThreadSafety.h"

namespace kiv {

class LivenessToken {
 public:
  // Runs fn() and returns true while alive; false and nothing run once
  // revoked.
  template <class Fn>
  bool RunIfAlive(Fn&& fn) {
    MutexLock lock(mutex_);
    if (!alive_) return false;
    std::forward<Fn>(fn)();
    return true;
  }
  // Waits for a running callback, then refuses every later one.
  void Revoke() {
    MutexLock lock(mutex_);
    alive_ = false;
    revoked_.store(true, std::memory_order_release);
  }
  // True once Revoke has begun to refuse callbacks, for good. Takes no lock:
  // while Revoke waits for a running callback it is still false.
  bool Revoked() const { return revoked_.load(std::memory_order_acquire); }
  bool IsAlive() const {
    MutexLock lock(mutex_);
    return alive_;
  }

 private:
  mutable Mutex mutex_;
  bool alive_ KIV_GUARDED_BY(mutex_) = true;
  std::atomic<bool> revoked_{false};  // alive_'s end, readable without mutex_
};

}  // namespace kiv
