// Bounded wanderings: the slow drifts of an industry's and a share's own
// returns. A wandering's value on a day is a pure function of the seed, its
// kind and entity and the day; WanderWalk gives the same values to a walk
// over days in ascending order at a fraction of the draws.
//
// Threads: the wanderings are pure functions, any thread; a WanderWalk is one
// walker's.
#pragma once

#include <array>
#include <cstdint>

#include "tools/standin/market/Hash.h"

namespace kiv::standin {

// Calendar days between two knots of a wandering: a power of two.
constexpr int64_t kWanderSpan = 128;

// The value on `day` (days since 1970) of a bounded wandering of a quantity
// (log units): a normal of standard deviation `knotSd` at every knot
// kWanderSpan calendar days apart, joined by Brownian bridges whose steps
// have a standard deviation of `stepSd` a day, drawn by halving the span
// (one quick draw a halving). Its steps are as unforeseeable as a random
// walk's, so a rule that follows its trends gains little, and it never runs
// away: over any stretch it stays within a few deviations of its knots.
double BridgeWander(uint64_t seed, HashKind kind, uint64_t entity, int64_t day, double knotSd, double stepSd);

// One wandering's values, a span of days at a time: a span is filled whole
// by the halvings BridgeWander makes for each of its days, each midpoint
// drawn once, so every value is BridgeWander's, bit for bit. The walk of a
// share's history asks for each day and the trading day before it: the last two
// spans are kept, and asking in ascending order fills each span once. Any
// order gives the right values, at more draws.
class WanderWalk {
 public:
  WanderWalk(uint64_t seed, HashKind kind, uint64_t entity, double knotSd, double stepSd);
  double At(int64_t day);

 private:
  struct Span {
    int64_t block = 0;
    bool filled = false;
    std::array<double, kWanderSpan + 1> values{};
  };
  void Fill(int64_t block, Span* span) const;
  void FillBetween(Span* span, uint64_t drawPrefix, int64_t a, int64_t b) const;

  uint64_t seed_;
  HashKind kind_;
  uint64_t entity_;
  double knotSd_;
  double stepSd_;
  Span spans_[2];
  int newest_ = 0;  // the index of the span filled last
};

}  // namespace kiv::standin
