// The shared state behind a liveness reference: whether the object it stands
// for (a window, or an object with a Lifeline) may still be called back.
//
// Callbacks run under the token's lock, so Revoke waits for a callback that
// is running right now and keeps every later one from running. A callback
// may read its object and post to windows, but must not wait for the thread
// that revokes (no SendMessage to a window of it): that thread may be blocked
// in Revoke.
#pragma once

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
  }
  bool IsAlive() const {
    MutexLock lock(mutex_);
    return alive_;
  }

 private:
  mutable Mutex mutex_;
  bool alive_ KIV_GUARDED_BY(mutex_) = true;
};

}  // namespace kiv
