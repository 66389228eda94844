// The longest message (Message.h: the two-field pack of RequestHeader and
// payload, as unframed) that a reply of each data type, or a message of each
// link message type, can be. A receiver that learns a message's type from
// its first bytes (MessageBoundReader.h) ends the link on a message longer
// than its type's bound, as on any other damaged frame, instead of taking
// up to the frame limit of it.
//
// The bounds follow from what the replies hold: the most rows a reply can
// carry times the widest row it can have, with a wide margin (the stand-in's
// rows are a half to a sixth of the widths allowed here). Five classes:
//
//   link messages   a status word, a reason, an address: 64 KiB
//   one record      a quote, a block of figures, a text, a few hundred
//                   rows at most: 4096 rows of 256 bytes, 1 MiB
//   a day's ticks   a row for every second of the four-hour session
//                   (14 400) of 128 bytes, under 2 MiB: 2 MiB
//   rows of one     bars, quarters, events, alerts, a robot's trades: a
//   security        request's row count travels in 16 bits, so at most
//                   32 768 rows, of 256 bytes: 8 MiB
//   lists of the    every security, or a ranking of them: the two
//   market          exchanges list some 15 000 securities of every kind,
//                   and a ranged request asks 32 767 rows at most: 32 768
//                   rows of 512 bytes, 16 MiB
//
// A type without a row of its own (a reply to a request the terminal never
// makes, a push of a kind it ignores) is bounded by the largest bound of
// all, kMaxReplyMessageLength: no message the terminal reads can be longer,
// while the frame limit (64 MiB) would let any peer make the terminal hold
// that much for a message it drops unread.
//
// Threads: constant data; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReplyBound {
  uint32_t type;
  uint32_t maxMessageLength;
};

// The classes above.
constexpr uint32_t kMaxLinkMessageLength = 64u << 10;
constexpr uint32_t kMaxRecordReplyLength = 4096u * 256u;
constexpr uint32_t kMaxTicksReplyLength = 2u << 20;
constexpr uint32_t kMaxRowsReplyLength = 32768u * 256u;
constexpr uint32_t kMaxListReplyLength = 32768u * 512u;

// The longest message of any type, and the bound of a type not in the table.
constexpr uint32_t kMaxReplyMessageLength = kMaxListReplyLength;

// The table: every data type the terminal asks for and every link message
// type, once each.
const ReplyBound* ReplyBoundTable(size_t* count);

// The bound of a type: its row of the table, else kMaxReplyMessageLength.
uint32_t MaxReplyMessageLength(uint32_t type);
// Whether the type has a row of its own.
bool HasReplyBound(uint32_t type);
