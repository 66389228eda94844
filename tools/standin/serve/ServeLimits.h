// What one client may cost the stand-in, on every port: how many
// connections a port keeps, how much of a client's unread replies it
// holds, and how long an HTTP connection may sit without a request. A
// stand-in left running for days next to other programs must not be
// brought down, or its ports stalled, by one client that misbehaves.
//
// The frame limit is the terminal's own (kMaxFrameLength, net/Frame.h): a
// body is read as its bytes arrive, never allocated whole from what its
// header announces.
#pragma once

#include <chrono>
#include <cstddef>

namespace kiv::standin {

// Connections that talk (have sent a whole frame or request) a port keeps
// open at once; one more that talks closes another talking link as
// LinkRank ranks them (the HTTP ports: the connection waiting longest for
// its request), so links that linger cannot lock a new client out, nor one
// client's links push out another's. The terminal holds one
// or two per port; four ports at the limit stay well inside a process's
// usual 1024 descriptors.
constexpr size_t kMaxConnectionsPerPort = 128;

// Connections that have not talked yet, which do not count above: at most
// this many wait at once, and a newcomer beyond it closes the oldest of
// them, so that links another process opens and leaves idle can never lock
// a client out.
constexpr size_t kMaxSilentConnectionsPerPort = 64;

// A market-data or block link that sends no frame (request) for this long
// is closed. The terminal's idle heartbeat comes every 8 seconds and its
// first one a second after it connects; a block link sends its request as
// it connects.
constexpr std::chrono::milliseconds kSilentLinkTimeout{30000};

// Threads that answer the block port's requests, however many links are
// open: the links wait in one poll loop between requests.
constexpr size_t kBlockWorkerThreads = 4;

// Reply bytes waiting for a market-data client that does not read: beyond
// this the client is closed. A single reply larger than this still goes
// when nothing else waits.
constexpr size_t kMaxUnsentBytes = 16u << 20;

// Replies of one market-data link built beside its I/O thread at once; the
// link's further ones are built on the I/O thread, into the bound above.
constexpr size_t kMaxBuildsInFlight = 8;

// An HTTP connection whose request has not come (or whose answer has not
// been taken) this long is closed. Connections a test stalls on purpose
// are exempt.
constexpr std::chrono::milliseconds kHttpIdleTimeout{30000};

// The market-data body is read in pieces of at most this many bytes.
constexpr size_t kBodyReadChunk = 64u << 10;

}  // namespace kiv::standin
