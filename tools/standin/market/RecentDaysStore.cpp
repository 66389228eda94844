/*
 * Keeps the per-share RecentDays of one seed, day and depth in a binary file in a folder named by
 * an environment variable. Save serialises every share through Writer in little-endian order,
 * appends a hash of all the bytes, and replaces the file atomically. Load reads the whole file,
 * checks the hash and then checks the header against its arguments. It then reads the shares back
 * in the order of the given list, rejecting a mismatched id, a bad count or leftover bytes.
 */
#include "tools/standin/market/RecentDaysStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <type_traits>

#include "platform/sys/AtomicFile.h"

namespace kiv::standin {
namespace {

// The file: this magic, then the seed, the day, the depth, the number of
// shares and each share (its StockId, tick, days before its first kept bar,
// last reference and kept bars, every field little-endian), then the 64-bit
// FNV-1a hash of every byte before it.
constexpr char kMagic[8] = {'K', 'I', 'V', 'R', 'D', 'S', '0', '1'};
// Bytes of one bar as PutBar writes it: the 8-byte time, four 4-byte prices, four 8-byte counts
// and the 4-byte signal, 60 in all.
constexpr size_t kBarBytes = 8 + 4 * 4 + 4 * 8 + 4;
// Far beyond any share's days since 1990: a count past it is damage.
constexpr uint64_t kMaxBars = 1u << 20;

// Hashes only the first `length` bytes, so Load can hash the body without its trailing stored
// hash.
uint64_t Fnv1a(const std::string& bytes, size_t length) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < length; ++i) {
    hash ^= static_cast<unsigned char>(bytes[i]);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Writes the low byte first whatever the host's order, so 0x01020304 as int32 becomes 04 03 02 01.
// Negative values keep their two's-complement bits through the unsigned cast.
class Writer {
 public:
  template <typename T>
  void Put(T value) {
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    U bits = static_cast<U>(value);
    for (size_t i = 0; i < sizeof(T); ++i) {
      bytes_.push_back(static_cast<char>(bits & 0xFF));
      bits = static_cast<U>(bits >> 8);
    }
  }
  void PutBytes(const char* data, size_t length) { bytes_.append(data, length); }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads only up to `end`, which Load sets before the trailing hash. A failed Get or Matches leaves
// the position unchanged, and since `at_` never passes `end_`, `end_ - at_` cannot wrap.
class Reader {
 public:
  Reader(const std::string& bytes, size_t end) : bytes_(bytes), end_(end) {}
  template <typename T>
  bool Get(T* value) {
    if (end_ - at_ < sizeof(T)) return false;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The file's order is the machine's: the bytes are the value.
    std::memcpy(value, bytes_.data() + at_, sizeof(T));
#else
    using U = typename std::make_unsigned<T>::type;
    // Rebuilds the value from the low byte up, the order Writer put them in.
    U bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) {
      bits =
          static_cast<U>(bits | static_cast<U>(static_cast<U>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i)));
    }
    *value = static_cast<T>(bits);
#endif
    at_ += sizeof(T);
    return true;
  }
  bool Matches(const char* data, size_t length) {
    if (end_ - at_ < length || std::memcmp(bytes_.data() + at_, data, length) != 0) return false;
    at_ += length;
    return true;
  }
  size_t Left() const { return end_ - at_; }

 private:
  const std::string& bytes_;
  size_t end_;
  size_t at_ = 0;
};

// The field order here must stay the same as GetBar's and the size must stay kBarBytes, or every
// saved file stops loading.
void PutBar(Writer& w, const MarketBar& bar) {
  w.Put(bar.time);
  w.Put(bar.open);
  w.Put(bar.high);
  w.Put(bar.low);
  w.Put(bar.close);
  w.Put(bar.volume);
  w.Put(bar.amount);
  w.Put(bar.flowIn);
  w.Put(bar.flowOut);
  w.Put(bar.signal);
}

// Stops at the first field that runs out of bytes, leaving the bar partly filled.
bool GetBar(Reader& r, MarketBar* bar) {
  return r.Get(&bar->time) && r.Get(&bar->open) && r.Get(&bar->high) && r.Get(&bar->low) && r.Get(&bar->close) &&
         r.Get(&bar->volume) && r.Get(&bar->amount) && r.Get(&bar->flowIn) && r.Get(&bar->flowOut) &&
         r.Get(&bar->signal);
}

}  // namespace

// An empty string when the variable is unset.
std::string RecentDaysStore::FolderFromEnvironment() {
  const char* folder = std::getenv("KIV_STANDIN_MARKET_CACHE");
  return folder != nullptr ? std::string(folder) : std::string();
}

// For seed 0x2a, day 19000 and keep 130 the name is /recent-000000000000002a-19000-130.bin, well
// within 96 characters.
std::string RecentDaysStore::PathOf(uint64_t seed, int64_t day, size_t keep) const {
  char name[96];
  std::snprintf(name, sizeof name, "/recent-%016llx-%lld-%zu.bin", static_cast<unsigned long long>(seed),
                static_cast<long long>(day), keep);
  return folder_ + name;
}

bool RecentDaysStore::Load(uint64_t seed, int64_t day, size_t keep, const std::vector<const Security*>& shares,
                           std::vector<PriceHistory::RecentDays>* out) const {
  if (!Enabled() || out == nullptr) return false;
  // Opened at its end so that tellg gives the file's size.
  std::ifstream in(PathOf(seed, day, keep), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // A file shorter than the magic plus the hash cannot hold a header.
  if (size < static_cast<std::streamoff>(sizeof kMagic + 8)) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(&bytes[0], size)) return false;
  const size_t body = bytes.size() - 8;
  uint64_t stored = 0;
  // The stored hash is little-endian, so it is assembled from its last byte down to its first.
  for (size_t i = 8; i-- > 0;) stored = stored << 8 | static_cast<unsigned char>(bytes[body + i]);
  if (stored != Fnv1a(bytes, body)) return false;
  Reader r(bytes, body);
  uint64_t fileSeed = 0, fileKeep = 0, count = 0;
  int64_t fileDay = 0;
  if (!r.Matches(kMagic, sizeof kMagic) || !r.Get(&fileSeed) || !r.Get(&fileDay) || !r.Get(&fileKeep) ||
      !r.Get(&count)) {
    return false;
  }
  // A file made for another seed, day, depth or share count is not used.
  if (fileSeed != seed || fileDay != day || fileKeep != keep || count != shares.size()) return false;
  std::vector<PriceHistory::RecentDays> recent(shares.size());
  for (size_t i = 0; i < shares.size(); ++i) {
    PriceHistory::RecentDays& share = recent[i];
    StockId id = 0;
    uint64_t before = 0, bars = 0;
    // Each share must have the id of the list's share at the same place. The bar count is checked
    // against the bytes left before the resize, so a damaged count cannot cause a huge allocation.
    if (!r.Get(&id) || id != shares[i]->id || !r.Get(&share.tick) || !r.Get(&before) || !r.Get(&share.lastReference) ||
        !r.Get(&bars) || bars > kMaxBars || r.Left() / kBarBytes < bars) {
      return false;
    }
    share.security = shares[i];
    share.before = static_cast<size_t>(before);
    share.bars.resize(static_cast<size_t>(bars));
    for (MarketBar& bar : share.bars) {
      if (!GetBar(r, &bar)) return false;
    }
  }
  // Bytes left over mean the layout differs from what was read.
  if (r.Left() != 0) return false;
  *out = std::move(recent);
  return true;
}

bool RecentDaysStore::Save(uint64_t seed, int64_t day, size_t keep,
                           const std::vector<PriceHistory::RecentDays>& recent) const {
  if (!Enabled()) return false;
  Writer w;
  w.PutBytes(kMagic, sizeof kMagic);
  w.Put(seed);
  w.Put(day);
  w.Put(static_cast<uint64_t>(keep));
  w.Put(static_cast<uint64_t>(recent.size()));
  for (const PriceHistory::RecentDays& share : recent) {
    // A share without its security fails the whole save before anything is written.
    if (share.security == nullptr) return false;
    w.Put(share.security->id);
    w.Put(share.tick);
    w.Put(static_cast<uint64_t>(share.before));
    w.Put(share.lastReference);
    w.Put(static_cast<uint64_t>(share.bars.size()));
    for (const MarketBar& bar : share.bars) PutBar(w, bar);
  }
  // The hash covers everything from the magic through the last bar.
  w.Put(Fnv1a(w.Bytes(), w.Bytes().size()));

  // Written beside its name and renamed into place: a reader sees no file
  // or a whole one, however many processes write at once.
  return kiv::CreateFolders(folder_, 0755) && kiv::ReplaceFileAtomically(PathOf(seed, day, keep), w.Bytes(), 0644);
}

}  // namespace kiv::standin
