// BlockServer: the stand-in for the block data servers (port 5150 in
// production). A client sends 12-byte requests (u16 kind, u16 sub-kind,
// u32 0, u32 key: selector byte in bits 24-31 (0 all, 1 Shanghai,
// 2 Shenzhen), condition mask in bits 0-23, all little-endian) and gets for
// each a reply of two big-endian words (total length with these 8 bytes,
// inflated length) and a zlib stream that inflates to 16 leading bytes
// (big-endian kind, sub-kind, key, 0), a big-endian record count and
// 20-byte records (big-endian StockId, 8 UTF-16LE name characters).
// Several requests are served per connection.
//
// Which stocks a request lists is its picker's answer (the stand-in's: the
// formula conditions on every A share's day bars at the market clock); a
// server without a picker lists none. Tests predict the rows with
// PickedKeys.
//
// Switches for tests: silence (requests are logged, never answered), split
// replies (written in small pieces with pauses), closing the link instead of
// answering, and a raw reply override.
//
// Threads: Start creates one loop thread, which accepts and waits on every
// link between requests, and a bounded pool of kBlockWorkerThreads that
// answer requests (a link's requests in order, one at a time), however many
// links are open. A link that sends no request for the silent-link time
// (ServeLimits.h) is closed, unless a request of its waits for an answer
// (silence); only links that have sent a request count toward the cap, a
// link whose first request passes it closes another talking link as
// LinkRank ranks them (of the address holding the most, the idle longest;
// not one a worker answers, nor one kept waiting, nor one of an address
// holding fewer than the newcomer's: without one the newcomer goes), and a
// newcomer beyond
// the silent links' bound closes the oldest of them.
// Stop closes everything and joins every thread. Every public method may
// be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/ThreadSafety.h"
#include "tools/standin/serve/BoundedLog.h"

namespace kiv::standin {

class Universe;

struct BlockRequestEntry {
  uint64_t connection = 0;  // 1, 2, ... in accept order
  uint16_t kind = 0;
  uint16_t subKind = 0;
  uint32_t zero = 0;
  uint32_t key = 0;
};

enum class BlockReplyMode {
  kNormal,  // one write per reply
  kSilent,  // log, never answer, keep the link open
  kSplit,   // the 8 header bytes, then the body in pieces of 5 with pauses
  kClose,   // close the link instead of answering
};

// Raw reply bytes for one request; replaces the served reply while set.
using BlockReplyOverride = std::function<std::string(const BlockRequestEntry&)>;

struct BlockRecord {
  uint32_t key = 0;
  std::u16string name;  // first 8 characters sent
};

// A reply: header, then the zlib stream of leading bytes, count and records.
std::string BuildBlockReply(const std::string& leading16, const std::vector<BlockRecord>& records);
// A reply with a header as given over a body as given (for bad replies).
std::string BuildRawBlockReply(uint32_t total, uint32_t inflated, const std::string& body);
// The zlib stream of raw bytes.
std::string CompressBlockBody(const std::string& raw);

// The keys a reply lists, in its order, for a request.
using BlockPicker = std::function<std::vector<uint32_t>(const BlockRequestEntry&)>;

class BlockServer {
 public:
  // The request log keeps the last logLimit requests (see BoundedLog).
  explicit BlockServer(const Universe* universe, size_t logLimit = kDefaultLogLimit);
  ~BlockServer();
  BlockServer(const BlockServer&) = delete;
  BlockServer& operator=(const BlockServer&) = delete;

  bool Start(const std::string& bindAddress, uint16_t port, std::string& error);
  void Stop();
  uint16_t Port() const { return port_.load(); }

  // The kept requests, oldest first; the wait counts every request since
  // the last ClearRequests, kept or not.
  std::vector<BlockRequestEntry> Requests() const;
  bool WaitForRequests(size_t count, std::chrono::milliseconds bound = std::chrono::seconds(60)) const;
  uint64_t AcceptedConnections() const;
  // Threads that answer links (the bounded pool while running, 0 after Stop).
  size_t SessionThreads() const;
  // Links open now.
  size_t OpenLinks() const;
  // A link that sends nothing this long is closed; set before Start.
  void SetSilentLinkTimeout(std::chrono::milliseconds timeout) { silentTimeout_ = timeout; }
  void ClearRequests();

  void SetMode(BlockReplyMode mode) { mode_.store(mode); }
  // Set once, before Start.
  void SetPicker(BlockPicker picker) { picker_ = std::move(picker); }
  void SetOverride(BlockReplyOverride reply);
  // The served reply for a request (records of the universe).
  std::string ServedReply(const BlockRequestEntry& request) const;
  // The stocks that reply lists, in its order.
  std::vector<uint32_t> PickedKeys(const BlockRequestEntry& request) const;

 private:
  struct Link {
    int fd = -1;
    std::string pending;   // bytes of requests not taken yet
    bool talked = false;   // has sent a whole request
    bool busy = false;     // a worker answers one of its requests
    bool waiting = false;  // a request of its stays unanswered (silence)
    std::chrono::steady_clock::time_point lastRequest;
    std::string peer;  // the client's address
  };
  // A worker's answered request: keep the link open or not, and when its
  // answer began (a link's idleness counts from it, so that links rank as
  // their clients saw the answers).
  struct Done {
    uint64_t connection = 0;
    bool keep = true;
    std::chrono::steady_clock::time_point at;
  };
  struct Job {
    uint64_t connection = 0;
    int fd = -1;
    BlockRequestEntry entry;
  };
  void Loop();
  void WorkerLoop();
  // Takes the link's whole requests until one goes to a worker (loop
  // thread). A link's first request may close the talking link idle
  // longest to keep the cap; false when no other can go, and this one is
  // to close.
  bool TakeRequests(uint64_t connection, Link& link);
  // The talking link to close to make room for `newcomer` (LinkRank), one
  // that may be closed; 0 for none (loop thread).
  uint64_t LinkToMakeRoom(uint64_t newcomer) const;
  // Closes and forgets a link that no worker holds (loop thread).
  void CloseLink(uint64_t connection);
  // Answers one request on its link; false when the link is to close.
  // firstByte: when the answer began to be written.
  bool Answer(const Job& job, std::chrono::steady_clock::time_point* firstByte);

  const Universe* universe_;
  std::atomic<uint16_t> port_{0};
  std::atomic<bool> stopping_{false};
  std::atomic<BlockReplyMode> mode_{BlockReplyMode::kNormal};
  std::chrono::milliseconds silentTimeout_;
  int listenFd_ = -1;
  std::thread loopThread_;
  std::vector<std::thread> workers_;
  mutable Mutex mutex_;
  mutable std::condition_variable changed_;
  BoundedLog<BlockRequestEntry> log_ KIV_GUARDED_BY(mutex_);
  BlockReplyOverride override_ KIV_GUARDED_BY(mutex_);
  BlockPicker picker_;  // set before Start, then only read
  uint64_t accepted_ KIV_GUARDED_BY(mutex_) = 0;
  std::map<uint64_t, Link> links_;  // loop thread; its size under mutex_ too
  size_t openLinks_ KIV_GUARDED_BY(mutex_) = 0;
  // The workers' queue and what they hand back.
  std::condition_variable jobsChanged_;
  std::deque<Job> jobs_ KIV_GUARDED_BY(mutex_);
  std::vector<Done> done_ KIV_GUARDED_BY(mutex_);
};

}  // namespace kiv::standin
