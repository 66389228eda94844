/*
 * Gives each day a value of a bounded random wandering that depends only on the seed, kind, entity
 * and day. Knots are hashed normal draws at the edges of each kWanderSpan-day block, and the days
 * between are filled by repeated halving, each midpoint being the mean of its ends plus a hashed
 * normal step. BridgeWander walks the halvings down to a single day. WanderWalk keeps the last two
 * blocks, each filled whole by the same halvings, so it returns the same values with fewer draws.
 */
#include "tools/standin/market/Wander.h"

#include <cmath>

namespace kiv::standin {

namespace {

// Floor division, so negative days fall in the block below: day -1 gives (-128)/128 = -1 and day
// -129 gives -2. The offset inside the block is therefore always 0 to kWanderSpan - 1.
int64_t BlockOf(int64_t day) { return day >= 0 ? day / kWanderSpan : (day - kWanderSpan + 1) / kWanderSpan; }

// The hash key of a block's knot and of its midpoints' draws.
uint64_t KeyOf(int64_t block) { return static_cast<uint64_t>(block) + (uint64_t{1} << 40); }

}  // namespace

// Narrows [0, kWanderSpan] toward t and draws only the midpoints on that path. For t = 5 the
// midpoints are 64, 32, 16, 8, 4, 6 and 5, seven draws in all, and the loop ends with a = 5.
double BridgeWander(uint64_t seed, HashKind kind, uint64_t entity, int64_t day, double knotSd, double stepSd) {
  const int64_t block = BlockOf(day);
  const uint64_t key = KeyOf(block);
  auto knot = [&](uint64_t k) { return knotSd * QuickNormal(Hash(seed, kind, entity, k, 1, 0)); };
  const int64_t t = day - block * kWanderSpan;
  int64_t a = 0, b = kWanderSpan;
  // The end knot uses key + 1, which is the next block's start key, so adjacent blocks share a
  // knot and join without a jump.
  double va = knot(key), vb = knot(key + 1);
  while (b - a > 1) {
    const int64_t m = (a + b) / 2;  // each midpoint belongs to one halving: its own draw
    // A Brownian bridge over b - a days has variance (b - a) / 4 at its midpoint, so the step sd
    // scales by the square root of that.
    const double vm = (va + vb) / 2 + stepSd * std::sqrt(static_cast<double>(b - a) / 4.0) *
                                          QuickNormal(Hash(seed, kind, entity, key, 2, static_cast<uint64_t>(m)));
    if (t < m) {
      b = m;
      vb = vm;
    } else {
      a = m;
      va = vm;
    }
  }
  return va;
}

WanderWalk::WanderWalk(uint64_t seed, HashKind kind, uint64_t entity, double knotSd, double stepSd)
    : seed_(seed), kind_(kind), entity_(entity), knotSd_(knotSd), stepSd_(stepSd) {}

// Returns a cached value if either span holds the block. Otherwise it refills the span that was
// not filled last, so alternating between a day and the day before it still finds both.
double WanderWalk::At(int64_t day) {
  const int64_t block = BlockOf(day);
  const int64_t t = day - block * kWanderSpan;
  for (const Span& span : spans_) {
    if (span.filled && span.block == block) return span.values[static_cast<size_t>(t)];
  }
  newest_ = 1 - newest_;  // the older span gives way
  Fill(block, &spans_[newest_]);
  return spans_[newest_].values[static_cast<size_t>(t)];
}

// Both knots must be set before FillBetween, because each midpoint reads the values at its two
// ends.
void WanderWalk::Fill(int64_t block, Span* span) const {
  const uint64_t key = KeyOf(block);
  span->block = block;
  span->filled = true;
  span->values[0] = knotSd_ * QuickNormal(Hash(seed_, kind_, entity_, key, 1, 0));
  span->values[kWanderSpan] = knotSd_ * QuickNormal(Hash(seed_, kind_, entity_, key + 1, 1, 0));
  // The midpoints' draws, Hash(seed, kind, entity, key, 2, m), share one
  // prefix.
  FillBetween(span, HashPrefix(seed_, kind_, entity_, key, 2), 0, kWanderSpan);
}

// Recurses seven levels for a span of 128 and sets indices 1 to 127. The knots at 0 and
// kWanderSpan were set by Fill, which is why the array holds kWanderSpan + 1 values.
void WanderWalk::FillBetween(Span* span, uint64_t drawPrefix, int64_t a, int64_t b) const {
  if (b - a <= 1) return;
  const int64_t m = (a + b) / 2;
  const double va = span->values[static_cast<size_t>(a)];
  const double vb = span->values[static_cast<size_t>(b)];
  // This draw must equal BridgeWander's Hash(seed, kind, entity, key, 2, m) for the same m, or At
  // and BridgeWander would disagree.
  span->values[static_cast<size_t>(m)] = (va + vb) / 2 + stepSd_ * std::sqrt(static_cast<double>(b - a) / 4.0) *
                                                             QuickNormal(Mix64(drawPrefix ^ static_cast<uint64_t>(m)));
  FillBetween(span, drawPrefix, a, m);
  FillBetween(span, drawPrefix, m, b);
}

}  // namespace kiv::standin
