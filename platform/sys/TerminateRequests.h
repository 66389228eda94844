// TERM and INT as requests to end, which the program answers on its own
// terms (the way its close button ends it), instead of the process dying
// where it stands with its exit steps not run.
//
// Start installs handlers for SIGTERM and SIGINT (before the display
// starts, so that the display's library keeps its own off them). A handler
// only writes the signal's number into a pipe; a watcher thread reads it
// and calls the program's function there, once per signal received. That
// function runs on the watcher thread: it posts to a window, never touches
// one.
//
// Ownership: one object per process, made by the program's main before any
// other thread starts (threads made later may take the signal; the handler
// is safe on any of them). The destructor puts the default actions back
// and joins the watcher. Start and the destructor on the main thread only.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace kiv {

class TerminateRequests {
 public:
  TerminateRequests() = default;
  ~TerminateRequests();
  TerminateRequests(const TerminateRequests&) = delete;
  TerminateRequests& operator=(const TerminateRequests&) = delete;

  // onRequest(signal) runs on the watcher thread for each TERM or INT.
  // False (and nothing installed) when the pipe or a handler cannot be set
  // up, or when another object of the process already watches.
  bool Start(std::function<void(int signal)> onRequest);

  // Whether a request has come since Start: for the stretches of the
  // program where no window exists to post to.
  bool Requested() const { return requested_.load(); }

 private:
  void Watch();

  std::function<void(int)> onRequest_;
  std::atomic<bool> requested_{false};
  int readFd_ = -1;
  int stopFd_ = -1;  // eventfd that ends the watcher
  std::thread watcher_;
};

}  // namespace kiv
