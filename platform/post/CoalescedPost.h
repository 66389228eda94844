// A text handed from any thread to a window, of which only the newest
// counts: however many are offered before the window takes one, one message
// waits in its queue and the window takes the newest text. What another
// process may send as fast as it likes (the single-instance channel's
// "raise" and copy-data opens) so costs one message and one text, not one
// per request.
//
// Ownership: shared (std::shared_ptr) between the window and whoever offers,
// so that an offer made as the window goes touches nothing freed; a post to
// a window that is gone fails and the text is dropped. Offer from any
// thread; Take on the window's thread, on the message.
#pragma once

#include <optional>
#include <string>

#include "platform/post/Posting.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

class CoalescedPost {
 public:
  // message: posted to target (wParam and lParam 0) when an offer finds
  // none waiting.
  CoalescedPost(HWND target, UINT message) : target_(target), message_(message) {}
  CoalescedPost(const CoalescedPost&) = delete;
  CoalescedPost& operator=(const CoalescedPost&) = delete;

  // Keeps text as the newest, replacing one not yet taken. FALSE when the
  // message could not be posted (the window is gone).
  BOOL Offer(std::string text);
  // The newest text offered, none from here on until the next offer;
  // nothing when it was taken already.
  std::optional<std::string> Take();

 private:
  const HWND target_;
  const UINT message_;
  kiv::Mutex lock_;
  std::optional<std::string> pending_ KIV_GUARDED_BY(lock_);
};

}  // namespace kiv
