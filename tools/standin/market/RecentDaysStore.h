// RecentDaysStore: AllShares' kept days of one trading day, written to a file
// of a folder and read back by the next AllShares of the same seed that
// needs that day. Computing them runs every share's price model from its
// listing, which is most of what a stand-in costs before its first ranking
// reply; the processes of one test run each start stand-ins of one build and
// ask for the same few days, so they compute each day once between them.
//
// The folder belongs to one build of the price model: nothing in a file says
// which model made it, so whoever names the folder keeps it to one build
// (the test command gives each run a fresh one). A file is written whole
// under a name of its own and then renamed into place, so a reader sees
// either no file or a whole one, however many processes write at once. A
// file that is cut short, damaged or made for another universe is not used:
// the days are computed afresh and the file written again.
//
// Threads: Load and Save from any thread or process: the store keeps only its
// folder's name, and a file appears whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/market/PriceHistory.h"
#include "tools/standin/market/Universe.h"

namespace kiv::standin {

class RecentDaysStore {
 public:
  // The folder named by the environment variable KIV_STANDIN_MARKET_CACHE,
  // or empty when it is not set.
  static std::string FolderFromEnvironment();

  // An empty folder stores nothing: Load always fails, Save does nothing.
  explicit RecentDaysStore(std::string folder = std::string()) : folder_(std::move(folder)) {}

  bool Enabled() const { return !folder_.empty(); }

  // The days of `shares` (in that order) kept through `day` with `keep`
  // days each, as Save wrote them for the same seed; false when there is no
  // such file or it does not hold exactly that.
  bool Load(uint64_t seed, int64_t day, size_t keep, const std::vector<const Security*>& shares,
            std::vector<PriceHistory::RecentDays>* out) const;
  // Writes them; false (and nothing in place) when the folder cannot take
  // them, which costs only the next process its own computation.
  bool Save(uint64_t seed, int64_t day, size_t keep, const std::vector<PriceHistory::RecentDays>& recent) const;

  // The file Load and Save use for that seed, day and depth.
  std::string PathOf(uint64_t seed, int64_t day, size_t keep) const;

 private:
  std::string folder_;
};

}  // namespace kiv::standin
