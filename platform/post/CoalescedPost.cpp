#include "platform/post/CoalescedPost.h"

namespace kiv {

BOOL CoalescedPost::Offer(std::string text) {
  kiv::MutexLock lock(lock_);
  const bool waiting = pending_.has_value();
  pending_ = std::move(text);
  if (waiting) return TRUE;  // the message in the queue will take this one
  // Posted under the lock, so that a Take running meanwhile finds the text
  // with its message, never a message without one left behind.
  if (::PostMessage(target_, message_, 0, 0)) return TRUE;
  pending_.reset();
  return FALSE;
}

std::optional<std::string> CoalescedPost::Take() {
  kiv::MutexLock lock(lock_);
  std::optional<std::string> text = std::move(pending_);
  pending_.reset();
  return text;
}

}  // namespace kiv
