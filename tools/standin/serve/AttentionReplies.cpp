/*
 * Ranks the securities by institution-report counts that are hashed from the universe's seed, the
 * security and the Beijing week of the clock, and returns the six attention lists.
 * BuildAttentionReply splits the universe into listed A-shares (kinds 1 to 3) and sectors (kinds 4
 * to 6). It asks AttentionCount for every candidate of each kind and keeps the top rows of each.
 * Nothing is cached: each call recomputes from the clock alone.
 */
#include "tools/standin/serve/AttentionReplies.h"

#include <algorithm>
#include <vector>

#include "net/FieldIds.h"
#include "tools/standin/market/Hash.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/ReplyBuilder.h"

namespace kiv::standin {

namespace {

constexpr int32_t kGroupAttention = 100010027;
constexpr int32_t kFieldKind = 200000012;
constexpr int32_t kFieldRank = 200000010;
constexpr int32_t kFieldCount = 200000011;

// Weeks since 1970 (Thursday the 1st): the week turns over on Mondays.
int64_t WeekOf(int64_t nowUtc) {
  const BeijingDateTime t = ToBeijing(nowUtc);
  const int64_t day = DaysFromCivil(t.year, t.month, t.day);
  // Adding 3 makes a Monday a multiple of 7: day 0, a Thursday, gives 3 and week 0, while day 4,
  // the Monday after, gives 7 and week 1.
  const int64_t sinceMonday = day + 3;  // 1970-01-01 was a Thursday
  // Integer division truncates toward zero, so negative values are shifted by 6 first to floor
  // them: -1 gives -7 / 7, which is week -1, not 0.
  return sinceMonday >= 0 ? sinceMonday / 7 : (sinceMonday - 6) / 7;
}

// listDate is compared as a yyyymmdd integer against the Beijing date of the clock, so a share
// listing today already counts.
bool ListedBy(const Security& s, int64_t nowUtc) {
  const BeijingDateTime t = ToBeijing(nowUtc);
  return s.listDate <= t.year * 10000 + t.month * 100 + t.day;
}

struct Ranked {
  const Security* security;
  int32_t count;
};

}  // namespace

int32_t AttentionCount(uint64_t seed, StockId id, int kind, int64_t nowUtc) {
  // Kinds outside 1..6 count nothing rather than falling into some window.
  if (kind < 1 || kind > kAttentionKinds) return 0;
  const uint64_t week = static_cast<uint64_t>(WeekOf(nowUtc));
  // The same three draws serve a share kind and the sector kind with the same span, since only the
  // span enters the hash.
  const int span = (kind - 1) % 3;  // 0 a month, 1 half a month, 2 a week
  // The week's reports, then those of the rest of the half month, then of
  // the rest of the month: each window holds the narrower ones.
  int32_t count = static_cast<int32_t>(UniformInt(Hash(seed, HashKind::kAttention, id, week, 0), 0, 12));
  if (span <= 1) count += static_cast<int32_t>(UniformInt(Hash(seed, HashKind::kAttention, id, week, 1), 0, 12));
  if (span == 0) count += static_cast<int32_t>(UniformInt(Hash(seed, HashKind::kAttention, id, week, 2), 0, 24));
  return count;
}

KivNetPack BuildAttentionReply(const Universe& universe, int64_t nowUtc) {
  std::vector<const Security*> shares;
  std::vector<const Security*> sectors;
  for (const Security& s : universe.Securities()) {
    if (IsAShareGroup(s.group) && ListedBy(s, nowUtc)) shares.push_back(&s);
    if (IsSectorGroup(s.group)) sectors.push_back(&s);
  }
  KivNetPack rows;
  int32_t row = 0;
  for (int kind = 1; kind <= kAttentionKinds; ++kind) {
    // A security whose group passes both tests would sit in both pools.
    const std::vector<const Security*>& pool = kind <= 3 ? shares : sectors;
    std::vector<Ranked> ranked;
    ranked.reserve(pool.size());
    for (const Security* s : pool) ranked.push_back({s, AttentionCount(universe.Seed(), s->id, kind, nowUtc)});
    // A pool with fewer than ten members gives that kind fewer rows, so row numbers stay
    // consecutive across kinds but need not be a multiple of ten.
    const size_t top = std::min<size_t>(kAttentionRowsPerKind, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(top), ranked.end(),
                      [](const Ranked& a, const Ranked& b) {
                        if (a.count != b.count) return a.count > b.count;
                        return StockCode(a.security->id) < StockCode(b.security->id);
                      });
    // The row index runs on across kinds, so kind 2's first row follows kind 1's last; the rank
    // restarts at 1 for each kind.
    for (size_t i = 0; i < top; ++i, ++row) {
      rows.SetInt16(static_cast<int16_t>(kind), kFieldKind, row);
      rows.SetInt32(static_cast<int32_t>(ranked[i].security->id), FIELD_STOCK_ID, row);
      rows.SetInt16(static_cast<int16_t>(i + 1), kFieldRank, row);
      rows.SetInt16(static_cast<int16_t>(ranked[i].count), kFieldCount, row);
    }
  }
  return GroupReply(rows, kGroupAttention);
}

}  // namespace kiv::standin
