// LinkRank: which talking link of a port makes room when a newcomer talks
// beyond the port's cap (kMaxConnectionsPerPort).
//
// A link of the peer address that holds the most talking links goes, of
// equals the newcomer's own: one client's links, however many it opens and
// keeps busy, never push out a link of another address, and a client
// beyond its share makes room from its own. Every local program shares the
// loopback address, so among one address's links their history decides: a
// link that has only been kept alive (heartbeats) goes before one whose
// requests were answered, a client in use; one on which no user logged in
// (announced its user id) before a logged-in terminal's, so that a flood of
// links that ask and are answered makes room from its own; then the link
// idle longest; of equals the older link.
//
// Threads: a plain value; any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kiv::standin {

struct LinkRank {
  size_t peerLinks = 0;                               // talking links of its peer address, the newcomer's included
  bool newcomersPeer = false;                         // of the newcomer's own address
  bool answered = false;                              // a request of its was answered
  bool announced = false;                             // a user logged in on it
  std::chrono::steady_clock::time_point lastHeard{};  // its last frame or request
  uint64_t connection = 0;                            // accept order

  // Whether this link goes before `other`.
  bool GoesBefore(const LinkRank& other) const {
    if (peerLinks != other.peerLinks) return peerLinks > other.peerLinks;
    if (newcomersPeer != other.newcomersPeer) return newcomersPeer;
    if (answered != other.answered) return !answered;
    if (announced != other.announced) return !announced;
    if (lastHeard != other.lastHeard) return lastHeard < other.lastHeard;
    return connection < other.connection;
  }
};

}  // namespace kiv::standin
