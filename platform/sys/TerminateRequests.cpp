/*
 * Turns SIGTERM and SIGINT into calls on a watcher thread through a pipe that is opened
 * non-blocking at both ends. The handler writes one byte per signal into the pipe; Watch polls the
 * read end together with an eventfd and calls onRequest_ for each byte it reads. Start must set
 * the pipe's write end before it installs the handlers. The destructor must put the default
 * actions back before it wakes and joins the watcher, and only then closes the descriptors.
 */
#include "platform/sys/TerminateRequests.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/sys/Trace.h"

namespace kiv {

namespace {

// The pipe's write end, for the handler; -1 while nobody watches.
std::atomic<int> signalWriteFd{-1};

// Start installs handlers for exactly these signals, and RestoreDefaults resets exactly these.
constexpr int kWatchedSignals[] = {SIGTERM, SIGINT};

void OnSignal(int signal) {
  // Only what a handler may do: one write, errno kept for the code it
  // interrupted. A full pipe drops the byte: requests are pending anyway.
  const int saved = errno;
  const int fd = signalWriteFd.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    ssize_t ignored = ::write(fd, &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

void RestoreDefaults() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kWatchedSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace

bool TerminateRequests::Start(std::function<void(int)> onRequest) {
  // The first test refuses a second Start on this object; the global write end refuses a second
  // object while another one watches.
  if (watcher_.joinable() || signalWriteFd.load() >= 0) return false;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  stopFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (stopFd_ < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  readFd_ = fds[0];
  // Published before the handlers exist, so a signal that comes right after sigaction already
  // finds the pipe.
  signalWriteFd.store(fds[1]);
  onRequest_ = std::move(onRequest);

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Calls the handler interrupts go on, as they would without it.
  action.sa_flags = SA_RESTART;
  for (int signal : kWatchedSignals) {
    if (::sigaction(signal, &action, nullptr) != 0) {
      KivTrace("terminate requests: cannot handle signal %d\n", signal);
      // Defaults go back before the write end is cleared and closed, so no handler runs against a
      // closed descriptor.
      RestoreDefaults();
      ::close(signalWriteFd.exchange(-1));
      ::close(readFd_);
      ::close(stopFd_);
      readFd_ = stopFd_ = -1;
      return false;
    }
  }
  watcher_ = std::thread([this] { Watch(); });
  return true;
}

TerminateRequests::~TerminateRequests() {
  if (!watcher_.joinable()) return;
  // With the defaults back no new byte can arrive. The watcher is joined before the close, so it
  // never polls or reads a closed descriptor.
  RestoreDefaults();
  const uint64_t one = 1;
  ssize_t ignored = ::write(stopFd_, &one, sizeof one);
  (void)ignored;
  watcher_.join();
  ::close(signalWriteFd.exchange(-1));
  ::close(readFd_);
  ::close(stopFd_);
}

void TerminateRequests::Watch() {
  for (;;) {
    pollfd fds[2] = {{readFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A stop wins over pending signals: bytes still in the pipe are dropped.
    if (fds[1].revents) return;
    unsigned char signals[16];
    // At most 16 signals per pass, and the rest wait for the next poll. An empty non-blocking pipe
    // gives -1, which skips the loop.
    const ssize_t got = ::read(readFd_, signals, sizeof signals);
    for (ssize_t i = 0; i < got; ++i) {
      requested_.store(true);
      KivTrace("terminate requests: signal %d\n", static_cast<int>(signals[i]));
      if (onRequest_) onRequest_(signals[i]);
    }
  }
}

}  // namespace kiv
