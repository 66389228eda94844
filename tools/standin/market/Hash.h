// The one source of randomness of the synthetic market: every random
// quantity is a pure function of the seed and of what it describes (kind of
// quantity, entity, day, minute, index), so nothing depends on the order in
// which requests arrive and the same seed always gives the same bytes.
#pragma once

#include <cmath>
#include <cstdint>

namespace kiv::standin {

// The SplitMix64 finaliser: a bijection of 64-bit words whose output bits
// each depend on every input bit.
constexpr uint64_t Mix64(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// What a random quantity is about; new kinds are appended, never renumbered,
// so existing data keeps its values.
enum class HashKind : uint64_t {
  kCodePick = 1,      // which codes of a range are listed
  kName = 2,          // the syllables of a name
  kNameSpecial = 3,   // ST / *ST treatment
  kAttribute = 4,     // static attributes of a share
  kMarketFactor = 5,  // the market's daily return
  kIndustry = 6,      // an industry's daily return
  kDailyReturn = 7,   // a security's own daily return, open, high and low
  kSuspension = 8,    // days without trading
  kDividend = 9,      // ex-rights events
  kMinutePath = 10,   // the minute path of a day
  kVolume = 11,       // traded volume and its spread over the day
  kFlow = 12,         // main-force inflow and outflow
  kOption = 13,       // market-50 options
  kFinance = 14,      // quarterly reports of shares
  kTrades = 15,       // the trades within a minute
  kBook = 16,         // order-book volumes
  kAdvice = 17,       // shareholder counts of the advice reply
  kAlerts = 18,       // large trades and book orders behind intraday alerts
  kCommentary = 19,   // how a day's commentary ends
  kInsider = 20,      // insider trades behind the watch list's signal bits
  kRobot = 21,        // the trading robots' parameters and share pool
  kAttention = 24,    // institution reports behind the attention lists
  kPeople = 25,       // a company's directors, supervisors and officers
};

// The chain of a hash before its last word: Hash(seed, kind, entity, day,
// minute, index) is Mix64(HashPrefix(seed, kind, entity, day, minute) ^
// index), so many draws that differ only in the index share one prefix.
// Its head, the chain of seed, kind and entity, is the same for every draw
// about one entity: a walk over an entity's days takes it once and chains
// each draw on from it (HashFromHead), to the same words.
constexpr uint64_t HashHead(uint64_t seed, HashKind kind, uint64_t entity) {
  return Mix64(Mix64(Mix64(seed) ^ static_cast<uint64_t>(kind)) ^ entity);
}
constexpr uint64_t HashPrefix(uint64_t seed, HashKind kind, uint64_t entity, uint64_t day, uint64_t minute) {
  return Mix64(Mix64(HashHead(seed, kind, entity) ^ day) ^ minute);
}

constexpr uint64_t Hash(uint64_t seed, HashKind kind, uint64_t entity, uint64_t day = 0, uint64_t minute = 0,
                        uint64_t index = 0) {
  return Mix64(HashPrefix(seed, kind, entity, day, minute) ^ index);
}

// Hash(seed, kind, entity, day, minute, index) from its head.
constexpr uint64_t HashFromHead(uint64_t head, uint64_t day, uint64_t minute = 0, uint64_t index = 0) {
  return Mix64(Mix64(Mix64(head ^ day) ^ minute) ^ index);
}

// A uniform number in [0, 1) from a hash.
constexpr double UnitInterval(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

// A uniform integer in [low, high] from a hash (high >= low).
constexpr int64_t UniformInt(uint64_t h, int64_t low, int64_t high) {
  return low + static_cast<int64_t>(h % static_cast<uint64_t>(high - low + 1));
}

// A standard normal number from two hashes (Box-Muller).
inline double NormalOf(uint64_t h1, uint64_t h2) {
  const double u1 = UnitInterval(h1) > 1e-300 ? UnitInterval(h1) : 1e-300;
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * UnitInterval(h2));
}

// An approximately normal draw of unit variance from one hash word: the
// centred sum of its four 16-bit parts (Irwin-Hall), without the logarithm
// and cosine of an exact draw. For the many draws of every share's daily
// return, which every whole-market build makes for every day since 2005,
// and whose tails the daily limit cuts anyway.
inline double QuickNormal(uint64_t h) {
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += static_cast<double>((h >> (16 * i)) & 0xFFFF);
  return (sum - 4 * 32767.5) / std::sqrt(4 * (65536.0 * 65536.0 - 1) / 12);
}

}  // namespace kiv::standin
