/*
 * Collects received requests and heartbeat counts under one mutex and lets test threads block
 * until a count is reached. Each writer changes state under the lock, then wakes every waiter on
 * the shared condition variable. Readers copy what they need out while holding the lock, so
 * callers never touch the bounded log directly.
 */
#include "tools/standin/serve/RequestLog.h"

namespace kiv::standin {

void RequestLog::Add(LoggedRequest request) {
  {
    MutexLock lock(mutex_);
    requests_.Add(std::move(request));
  }
  // The notify comes after the lock is released, so woken waiters can take the mutex at once to
  // check their predicate.
  changed_.notify_all();
}

void RequestLog::AddHeartbeat() {
  {
    MutexLock lock(mutex_);
    ++heartbeats_;
  }
  changed_.notify_all();
}

std::vector<LoggedRequest> RequestLog::All() const {
  MutexLock lock(mutex_);
  // Returns a copy so that callers can read it after the lock is gone while new requests keep
  // arriving.
  return requests_.Copy();
}

std::vector<LoggedRequest> RequestLog::OfType(uint32_t type) const {
  MutexLock lock(mutex_);
  std::vector<LoggedRequest> out;
  for (const LoggedRequest& request : requests_.Entries()) {
    if (request.header.type == type) out.push_back(request);
  }
  return out;
}

size_t RequestLog::Count() const {
  MutexLock lock(mutex_);
  // Added() counts every request since the last Clear, including those the bounded log has already
  // dropped, so it can exceed All().size().
  return static_cast<size_t>(requests_.Added());
}

uint64_t RequestLog::Heartbeats() const {
  MutexLock lock(mutex_);
  return heartbeats_;
}

void RequestLog::Clear() {
  MutexLock lock(mutex_);
  requests_.Clear();
  heartbeats_ = 0;
}

bool RequestLog::WaitForCount(size_t count, std::chrono::milliseconds bound) const {
  MutexLock lock(mutex_);
  // The wait calls the predicate with the lock held.
  return changed_.wait_for(lock.ForWait(), bound,
                           [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return requests_.Added() >= count; });
}

bool RequestLog::WaitForHeartbeats(uint64_t count, std::chrono::milliseconds bound) const {
  MutexLock lock(mutex_);
  // The wait calls the predicate with the lock held.
  return changed_.wait_for(lock.ForWait(), bound, [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return heartbeats_ >= count; });
}

}  // namespace kiv::standin
