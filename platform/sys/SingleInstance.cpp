#include "platform/sys/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/Trace.h"

namespace kiv {

namespace {

constexpr uint8_t kKindRaise = 1;
constexpr uint8_t kKindCopyData = 2;
constexpr size_t kHeaderBytes = 3;
constexpr size_t kMaxMessageBytes = kHeaderBytes + SingleInstance::kMaxCopyDataBytes;
constexpr uint8_t kAnswerDelivered = 1;
constexpr uint8_t kAnswerRefused = 0;
constexpr uint8_t kAnswerRejected = 2;
constexpr uint8_t kAnswerBusy = 3;

using SteadyClock = std::chrono::steady_clock;

int RemainingMs(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until fd is readable or the deadline passes.
bool WaitReadable(int fd, SteadyClock::time_point deadline) {
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, RemainingMs(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.data(), path.size());
  return true;
}

// Sends on a non-blocking socket, waiting for room until the deadline.
bool SendAll(int fd, const char* data, size_t size, SteadyClock::time_point deadline) {
  while (size > 0) {
    ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return false;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, RemainingMs(deadline)) <= 0) return false;
      continue;
    }
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& file) {
  if (!folder.empty() && folder.back() == '/') return folder + file;
  return folder + "/" + file;
}

InstanceSendResult SendInstanceMessage(const std::string& name, const std::string& folder, uint8_t kind,
                                       const std::string& data, int timeoutMs) {
  std::string base = folder.empty() ? SingleInstance::DefaultFolder() : folder;
  if (base.empty()) return InstanceSendResult::kUnreachable;
  sockaddr_un address;
  if (!FillAddress(JoinPath(base, name + ".sock"), &address)) return InstanceSendResult::kUnreachable;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
  // Non-blocking, so that a listener whose queue others have filled keeps
  // this start waiting no longer than its time-out.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return InstanceSendResult::kUnreachable;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN || RemainingMs(deadline) == 0) {
      ::close(fd);
      return InstanceSendResult::kUnreachable;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string message;
  kiv::ByteWriter(&message).U8(static_cast<uint8_t>(kind)).Le16(static_cast<uint16_t>(data.size()));
  message += data;
  InstanceSendResult result = InstanceSendResult::kRefused;
  if (SendAll(fd, message.data(), message.size(), deadline)) {
    ::shutdown(fd, SHUT_WR);
    uint8_t answer = kAnswerRefused;
    while (WaitReadable(fd, deadline)) {
      ssize_t got = ::recv(fd, &answer, 1, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got == 1 && answer == kAnswerDelivered) result = InstanceSendResult::kDelivered;
      if (got == 1 && answer == kAnswerRejected) result = InstanceSendResult::kRejected;
      if (got == 1 && answer == kAnswerBusy) result = InstanceSendResult::kBusy;
      break;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

SingleInstance::SingleInstance(std::string name, std::string folder) {
  if (folder.empty()) folder = DefaultFolder();
  if (folder.empty()) return;  // Acquire reports the failure
  lockPath_ = JoinPath(folder, name + ".lock");
  socketPath_ = JoinPath(folder, name + ".sock");
}

SingleInstance::~SingleInstance() { Release(); }

void SingleInstance::Release() {
  if (server_.joinable()) {
    uint64_t one = 1;
    ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    (void)ignored;
    server_.join();
  }
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    // Only the lock holder may remove the socket file: a later first start
    // could already have made its own.
    ::unlink(socketPath_.c_str());
  }
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the flock
  listenFd_ = -1;
  wakeFd_ = -1;
  lockFd_ = -1;
}

bool SingleInstance::HeldElsewhere(const std::string& name, const std::string& folder) {
  const std::string base = folder.empty() ? DefaultFolder() : folder;
  if (base.empty()) return false;
  // No lock file: nobody ever held it here. The probe takes the lock only
  // when it is free, and gives it back at once.
  // Opened without blocking, and only a regular file counts: a FIFO or a
  // device planted under the lock's name would otherwise hold the probe.
  const int fd = ::open(JoinPath(base, name + ".lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  bool held = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    held = errno == EWOULDBLOCK;
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return held;
}

std::string SingleInstance::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  std::string folder = "/tmp/kivdesk-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // /tmp is shared: a folder someone else made, or one others can write to,
  // would let them take the instance or read what is sent to it.
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 022) != 0) {
    KivTrace("single instance: unsafe folder %s\n", folder.c_str());
    return std::string();
  }
  return folder;
}

SingleInstance::Role SingleInstance::Acquire() {
  if (lockFd_ >= 0) return Role::kFirst;
  if (lockPath_.empty()) return Role::kFailed;
  std::string folder = lockPath_.substr(0, lockPath_.find_last_of('/'));
  if (!folder.empty() && !CreateFolders(folder, 0700)) return Role::kFailed;
  lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) return Role::kFailed;
  int locked;
  do {
    locked = ::flock(lockFd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    bool taken = (errno == EWOULDBLOCK);
    ::close(lockFd_);
    lockFd_ = -1;
    return taken ? Role::kSecond : Role::kFailed;
  }
  // The holder's pid, for whoever looks at the folder.
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(lockFd_, 0) == 0) {
    ssize_t ignored = ::pwrite(lockFd_, pid.data(), pid.size(), 0);
    (void)ignored;
  }

  // From here on this process is the instance. Without the socket later
  // starts cannot reach it, but the program still runs.
  sockaddr_un address;
  if (!FillAddress(socketPath_, &address)) {
    KivTrace("single instance: socket path too long: %s\n", socketPath_.c_str());
    return Role::kFirst;
  }
  ::unlink(socketPath_.c_str());  // left by a first start that crashed
  // Non-blocking: the serving thread accepts until there is nobody left.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Role::kFirst;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kListenBacklog) != 0) {
    KivTrace("single instance: cannot listen on %s: %s\n", socketPath_.c_str(), std::strerror(errno));
    ::close(fd);
    return Role::kFirst;
  }
  ::chmod(socketPath_.c_str(), 0600);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    ::close(fd);
    ::unlink(socketPath_.c_str());
    return Role::kFirst;
  }
  listenFd_ = fd;
  server_ = std::thread([this] { Serve(); });
  return Role::kFirst;
}

void SingleInstance::SetRaiseHandler(std::function<void()> handler) {
  MutexLock lock(handlersMutex_);
  raiseHandler_ = std::move(handler);
}

void SingleInstance::SetCopyDataHandler(std::function<CopyDataVerdict(const std::string&)> handler) {
  MutexLock lock(handlersMutex_);
  copyDataHandler_ = std::move(handler);
}

// One sender's connection while its message arrives.
struct SingleInstance::Connection {
  int fd = -1;
  SteadyClock::time_point deadline;
  char buffer[kMaxMessageBytes + 1];  // one byte beyond the largest valid message
  size_t size = 0;
};

void SingleInstance::Serve() {
  // Every sender is read as its bytes come, so that one that stalls holds
  // up nobody; at most kMaxConnections at once, the oldest closed (and
  // refused) to make room, so that a crowd of stalled senders cannot keep
  // out a start that sends its message at once.
  std::vector<std::unique_ptr<Connection>> connections;
  auto finish = [&](size_t index, bool complete) {
    Connection& c = *connections[index];
    const uint8_t answer = Answer(c.buffer, c.size, complete);
    SendAll(c.fd, reinterpret_cast<const char*>(&answer), 1, SteadyClock::now());
    ::close(c.fd);
    connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
  };
  for (;;) {
    std::vector<pollfd> fds = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    auto nextDeadline = SteadyClock::time_point::max();
    for (const auto& c : connections) {
      fds.push_back({c->fd, POLLIN, 0});
      nextDeadline = std::min(nextDeadline, c->deadline);
    }
    const int waitMs = connections.empty() ? -1 : RemainingMs(nextDeadline);
    int n = ::poll(fds.data(), fds.size(), waitMs);
    if (n < 0) {
      if (errno == EINTR) continue;
      KivTrace("single instance: poll failed: %s\n", std::strerror(errno));
      break;
    }
    if (fds[1].revents) break;

    // Read what the senders sent; a connection ends at its sender's end of
    // file, when it exceeds the largest message, or at its deadline.
    const auto now = SteadyClock::now();
    for (size_t i = connections.size(); i-- > 0;) {
      Connection& c = *connections[i];
      if (fds[2 + i].revents) {
        ssize_t got = ::recv(c.fd, c.buffer + c.size, sizeof c.buffer - c.size, MSG_DONTWAIT);
        if (got == 0) {
          finish(i, true);
          continue;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
          ::close(c.fd);
          connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        if (got > 0) c.size += static_cast<size_t>(got);
        if (c.size == sizeof c.buffer) {
          finish(i, false);
          continue;
        }
      }
      if (now >= c.deadline) finish(i, false);
    }

    if (fds[0].revents & POLLIN) {
      // A bounded number per round, so that a flood of connections does
      // not keep the senders already accepted from being read.
      for (size_t accepted = 0; accepted < kMaxConnections; ++accepted) {
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        if (connections.size() >= kMaxConnections) finish(0, false);
        auto c = std::make_unique<Connection>();
        c->fd = client;
        c->deadline = SteadyClock::now() + std::chrono::milliseconds(receiveTimeoutMs_.load());
        connections.push_back(std::move(c));
      }
    }
  }
  for (const auto& c : connections) ::close(c->fd);
}

InstanceMessage DecodeInstanceMessage(const char* buffer, size_t size) {
  InstanceMessage message;
  if (size < kHeaderBytes) return message;
  const uint8_t kind = static_cast<uint8_t>(buffer[0]);
  const size_t length = kiv::LoadLe16(buffer + 1);
  if (length != size - kHeaderBytes) return message;
  if (kind == kKindRaise && length == 0) {
    message.kind = InstanceMessage::kRaise;
  } else if (kind == kKindCopyData && length <= SingleInstance::kMaxCopyDataBytes) {
    const char* data = buffer + kHeaderBytes;
    const void* zero = std::memchr(data, 0, length);
    const size_t textLength = zero ? static_cast<size_t>(static_cast<const char*>(zero) - data) : length;
    message.kind = InstanceMessage::kCopyData;
    message.text.assign(data, textLength);
  }
  return message;
}

uint8_t SingleInstance::Answer(const char* buffer, size_t size, bool complete) {
  const InstanceMessage message = complete ? DecodeInstanceMessage(buffer, size) : InstanceMessage();
  if (message.kind == InstanceMessage::kRaise) {
    std::function<void()> handler;
    {
      MutexLock lock(handlersMutex_);
      handler = raiseHandler_;
    }
    if (!handler) return kAnswerRefused;
    handler();
    return kAnswerDelivered;
  }
  if (message.kind == InstanceMessage::kCopyData) {
    std::function<CopyDataVerdict(const std::string&)> handler;
    {
      MutexLock lock(handlersMutex_);
      handler = copyDataHandler_;
    }
    if (!handler) return kAnswerRefused;
    switch (handler(message.text)) {
      case CopyDataVerdict::kTaken: return kAnswerDelivered;
      case CopyDataVerdict::kUnknown: return kAnswerRejected;
      case CopyDataVerdict::kBusy: return kAnswerBusy;
      case CopyDataVerdict::kNotReady: break;
    }
    return kAnswerRefused;
  }
  if (complete) {
    KivTrace("single instance: refused a message of %zu bytes\n", size);
  } else {
    KivTrace("single instance: refused an incomplete or over-long message\n");
  }
  return kAnswerRefused;
}

InstanceSendResult SendRaiseToInstance(const std::string& name, const std::string& folder, int timeoutMs) {
  return SendInstanceMessage(name, folder, kKindRaise, std::string(), timeoutMs);
}

InstanceSendResult SendCopyDataToInstance(const std::string& name, const std::string& data, const std::string& folder,
                                          int timeoutMs) {
  if (data.size() > SingleInstance::kMaxCopyDataBytes) return InstanceSendResult::kRefused;
  return SendInstanceMessage(name, folder, kKindCopyData, data, timeoutMs);
}

}  // namespace kiv
