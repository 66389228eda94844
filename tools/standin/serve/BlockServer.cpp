#include "tools/standin/serve/BlockServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/sys/ByteOrder.h"
#include "platform/sys/CodePage.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/LinkRank.h"
#include "tools/standin/serve/ServeLimits.h"

namespace kiv::standin {

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

constexpr size_t kMaxRecords = 200;

}  // namespace

std::string CompressBlockBody(const std::string& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  out.resize(size);
  return out;
}

std::string BuildRawBlockReply(uint32_t total, uint32_t inflated, const std::string& body) {
  std::string out;
  ByteWriter(&out).Be32(total).Be32(inflated).Bytes(body.data(), body.size());
  return out;
}

std::string BuildBlockReply(const std::string& leading16, const std::vector<BlockRecord>& records) {
  std::string raw = leading16;
  raw.resize(16, '\0');
  ByteWriter writer(&raw);
  writer.Be32(uint32_t(records.size()));
  for (const BlockRecord& r : records) {
    writer.Be32(r.key);
    // Eight UTF-16 units, little-endian, zero-padded.
    for (size_t i = 0; i < 8; ++i) writer.Le16(i < r.name.size() ? uint16_t(r.name[i]) : 0);
  }
  const std::string body = CompressBlockBody(raw);
  return BuildRawBlockReply(uint32_t(body.size() + 8), uint32_t(raw.size()), body);
}

BlockServer::BlockServer(const Universe* universe, size_t logLimit)
    : universe_(universe), silentTimeout_(kSilentLinkTimeout), log_(logLimit) {}

BlockServer::~BlockServer() { Stop(); }

bool BlockServer::Start(const std::string& bindAddress, uint16_t port, std::string& error) {
  Stop();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = "block port: socket failed";
    return false;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, bindAddress.c_str(), &address.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    error = "block port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t length = sizeof(address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  listenFd_ = fd;
  stopping_ = false;
  {
    MutexLock lock(mutex_);
    for (size_t i = 0; i < kBlockWorkerThreads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  }
  loopThread_ = std::thread([this] { Loop(); });
  return true;
}

void BlockServer::Stop() {
  if (!loopThread_.joinable()) return;
  stopping_ = true;
  std::vector<std::thread> workers;
  {
    // Workers writing to a link stop at once: their sends fail.
    MutexLock lock(mutex_);
    for (const auto& entry : links_) ::shutdown(entry.second.fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  jobsChanged_.notify_all();
  for (std::thread& worker : workers) worker.join();
  loopThread_.join();
  ::close(listenFd_);
  listenFd_ = -1;
  MutexLock lock(mutex_);
  for (const auto& entry : links_) ::close(entry.second.fd);
  links_.clear();
  openLinks_ = 0;
  jobs_.clear();
  done_.clear();
  port_ = 0;
}

void BlockServer::CloseLink(uint64_t connection) {
  MutexLock lock(mutex_);
  const auto found = links_.find(connection);
  if (found == links_.end()) return;
  ::close(found->second.fd);
  links_.erase(found);
  openLinks_ = links_.size();
  changed_.notify_all();
}

uint64_t BlockServer::LinkToMakeRoom(uint64_t newcomer) const {
  std::map<std::string, size_t> held;  // talking links by peer address, the newcomer's included
  for (const auto& [connection, link] : links_) {
    if (link.talked || connection == newcomer) ++held[link.peer];
  }
  const std::string& own = links_.at(newcomer).peer;
  uint64_t closing = 0;
  LinkRank closingRank;
  for (const auto& [connection, link] : links_) {
    // A worker's link is written to now; a link kept waiting on purpose is
    // the server's to keep. Every talking link has had its requests
    // answered.
    if (connection == newcomer || !link.talked || link.busy || link.waiting) continue;
    // Never a link of an address holding fewer than the newcomer's: when
    // every link of those holding more is busy, the newcomer goes.
    if (held[link.peer] < held[own]) continue;
    const LinkRank rank{held[link.peer], link.peer == own, true, false, link.lastRequest, connection};
    if (closing == 0 || rank.GoesBefore(closingRank)) {
      closing = connection;
      closingRank = rank;
    }
  }
  return closing;
}

bool BlockServer::TakeRequests(uint64_t connection, Link& link) {
  while (!link.busy && link.pending.size() >= 12) {
    if (!link.talked) {
      // It begins to talk: beyond the cap another talking link makes room
      // (LinkRank), or, when every other is busy, this one goes.
      size_t talking = 1;
      for (const auto& entry : links_) talking += entry.second.talked ? 1 : 0;
      if (talking > kMaxConnectionsPerPort) {
        const uint64_t closing = LinkToMakeRoom(connection);
        if (closing == 0) return false;
        CloseLink(closing);
      }
    }
    const uint8_t* b = reinterpret_cast<const uint8_t*>(link.pending.data());
    Job job;
    job.connection = connection;
    job.fd = link.fd;
    job.entry.connection = connection;
    job.entry.kind = LoadLe16(b);
    job.entry.subKind = LoadLe16(b + 2);
    job.entry.zero = LoadLe32(b + 4);
    job.entry.key = LoadLe32(b + 8);
    link.pending.erase(0, 12);
    link.talked = true;
    link.lastRequest = std::chrono::steady_clock::now();
    MutexLock lock(mutex_);
    log_.Add(job.entry);
    changed_.notify_all();
    if (mode_.load() == BlockReplyMode::kSilent) {
      link.waiting = true;  // never answered: the link is the server's to keep
      continue;
    }
    link.busy = true;
    jobs_.push_back(job);
    jobsChanged_.notify_one();
  }
  return true;
}

void BlockServer::Loop() {
  using Clock = std::chrono::steady_clock;
  std::vector<pollfd> waits;
  std::vector<uint64_t> owners;
  while (!stopping_) {
    // What the workers handed back: links to read again, or to close.
    std::vector<Done> done;
    {
      MutexLock lock(mutex_);
      done.swap(done_);
    }
    for (const Done& answered : done) {
      auto found = links_.find(answered.connection);
      if (found == links_.end()) continue;
      found->second.busy = false;
      found->second.lastRequest = answered.at;  // the silence counts from the answer
      if (!answered.keep) {
        CloseLink(answered.connection);
        continue;
      }
      if (!TakeRequests(answered.connection, found->second)) CloseLink(answered.connection);
    }
    // Links silent too long go (not those a worker holds, nor those
    // waiting on purpose for an answer that never comes).
    const Clock::time_point now = Clock::now();
    std::vector<uint64_t> silent;
    for (const auto& [connection, link] : links_) {
      if (!link.busy && !link.waiting && now - link.lastRequest >= silentTimeout_) silent.push_back(connection);
    }
    for (const uint64_t connection : silent) CloseLink(connection);

    waits.assign(1, pollfd{listenFd_, POLLIN, 0});
    owners.assign(1, 0);
    for (const auto& [connection, link] : links_) {
      if (link.busy) continue;
      waits.push_back(pollfd{link.fd, POLLIN, 0});
      owners.push_back(connection);
    }
    if (::poll(waits.data(), waits.size(), 20) <= 0) continue;
    for (size_t i = 1; i < waits.size(); ++i) {
      if (waits[i].revents == 0) continue;
      auto found = links_.find(owners[i]);
      if (found == links_.end()) continue;
      char chunk[256];
      const ssize_t n = ::recv(found->second.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        CloseLink(owners[i]);
        continue;
      }
      if (n < 0) continue;
      found->second.pending.append(chunk, size_t(n));
      if (found->second.pending.size() > 64 * 12) {
        CloseLink(owners[i]);  // a flood no client sends
        continue;
      }
      if (!TakeRequests(owners[i], found->second)) CloseLink(owners[i]);
    }
    if ((waits[0].revents & POLLIN) == 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&from), &fromLength, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char peer[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &from.sin_addr, peer, sizeof(peer));
    // Links that have not asked yet are bounded apart, the oldest making
    // room, so idle links cannot lock a client out; talking links make room
    // when a newcomer asks (TakeRequests), so one that never asks takes
    // nobody's place.
    size_t silentCount = 0;
    uint64_t oldestSilent = 0;
    for (const auto& [connection, link] : links_) {
      if (!link.talked && silentCount++ == 0) oldestSilent = connection;
    }
    if (silentCount >= kMaxSilentConnectionsPerPort && !links_.at(oldestSilent).busy) CloseLink(oldestSilent);
    MutexLock lock(mutex_);
    const uint64_t connection = ++accepted_;
    Link link;
    link.fd = fd;
    link.peer = peer;
    link.lastRequest = Clock::now();
    links_.emplace(connection, std::move(link));
    openLinks_ = links_.size();
    changed_.notify_all();
  }
}

void BlockServer::WorkerLoop() {
  for (;;) {
    Job job;
    {
      MutexLock lock(mutex_);
      // The wait calls the predicate with the lock held.
      jobsChanged_.wait(lock.ForWait(), [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = jobs_.front();
      jobs_.pop_front();
    }
    std::chrono::steady_clock::time_point answered;
    const bool keep = Answer(job, &answered);
    MutexLock lock(mutex_);
    done_.push_back({job.connection, keep, answered});
  }
}

bool BlockServer::Answer(const Job& job, std::chrono::steady_clock::time_point* firstByte) {
  *firstByte = std::chrono::steady_clock::now();
  BlockReplyOverride reply;
  {
    MutexLock lock(mutex_);
    reply = override_;
  }
  const BlockReplyMode mode = mode_.load();
  if (mode == BlockReplyMode::kClose) return false;
  const std::string bytes = reply ? reply(job.entry) : ServedReply(job.entry);
  // Just before the answer's first byte, after the picking (which may take
  // longer than the silence allowed): the link's client, who reads the
  // answer, can do nothing later than this (links idle longest first).
  *firstByte = std::chrono::steady_clock::now();
  if (mode != BlockReplyMode::kSplit) return WriteAll(job.fd, bytes.data(), bytes.size());
  // The header goes whole: the terminal fails a first read shorter than the
  // header. The body follows in pieces of 5 bytes.
  for (size_t at = 0; at < bytes.size() && !stopping_;) {
    const size_t piece = std::min<size_t>(at == 0 ? 8 : 5, bytes.size() - at);
    if (!WriteAll(job.fd, bytes.data() + at, piece)) return false;
    at += piece;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return !stopping_;
}

std::vector<uint32_t> BlockServer::PickedKeys(const BlockRequestEntry& request) const {
  if (!picker_) return {};
  std::vector<uint32_t> keys = picker_(request);
  if (keys.size() > kMaxRecords) keys.resize(kMaxRecords);
  return keys;
}

std::string BlockServer::ServedReply(const BlockRequestEntry& request) const {
  std::vector<BlockRecord> records;
  for (uint32_t key : PickedKeys(request)) {
    const Security* security = universe_->Find(key);
    records.push_back({key, kiv::DecodeToUtf16(936, security ? security->name : std::string())});
  }
  std::string leading;
  ByteWriter(&leading).Be16(request.kind).Be16(request.subKind).Be32(request.key).Zeros(8);
  return BuildBlockReply(leading, records);
}

std::vector<BlockRequestEntry> BlockServer::Requests() const {
  MutexLock lock(mutex_);
  return log_.Copy();
}

bool BlockServer::WaitForRequests(size_t count, std::chrono::milliseconds bound) const {
  MutexLock lock(mutex_);
  // The wait calls the predicate with the lock held.
  return changed_.wait_for(lock.ForWait(), bound,
                           [&]() KIV_NO_THREAD_SAFETY_ANALYSIS { return log_.Added() >= count; });
}

uint64_t BlockServer::AcceptedConnections() const {
  MutexLock lock(mutex_);
  return accepted_;
}

size_t BlockServer::SessionThreads() const {
  MutexLock lock(mutex_);
  return workers_.size();
}

size_t BlockServer::OpenLinks() const {
  MutexLock lock(mutex_);
  return openLinks_;
}

void BlockServer::ClearRequests() {
  MutexLock lock(mutex_);
  log_.Clear();
}

void BlockServer::SetOverride(BlockReplyOverride reply) {
  MutexLock lock(mutex_);
  override_ = std::move(reply);
}

}  // namespace kiv::standin
