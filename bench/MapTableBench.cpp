// What the mapped tables cost a pane per record: each operation under the
// table's lock, on a table of 100 stocks in a scratch Data/Pstock.
//
//   MarketPut, MarketGet:   an index quote (120 bytes) stored and read back
//                           (KivMapMarket), the record's bytes copied out of
//                           the mapped file and back.
//   MarketBytes:            the same 120 bytes copied once: their anchor.
//   TickPut, TickCopy:      a day's 241 minute ticks (a 64-byte head and
//                           16-byte entries) stored (KivMapTick::Put) and
//                           copied out for a pane (GetCopy).
//   TickBytes:              the same block's bytes copied once: their anchor.
//
// After the runs: each operation over its anchor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/RatioReporter.h"
#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "net/StockId.h"

namespace {

constexpr int kStocks = 100;
constexpr int kTicks = 241;

StockId StockOf(int i) { return MakeStockId(600000 + static_cast<uint32_t>(i), kMarketShanghai); }

MarketRecord MarketOf(int i) {
  MarketRecord record;
  std::memset(&record, 0, sizeof record);
  record.stock = StockOf(i);
  record.key = record.stock;
  record.last = 100000 + i;
  record.volume = 123456789;
  return record;
}

std::vector<unsigned char> TickBlockOf(int i) {
  TickHead head;
  std::memset(&head, 0, sizeof head);
  head.count = kTicks;
  head.stock = StockOf(i);
  head.previousClose = 100000;
  std::vector<unsigned char> block(sizeof head + sizeof(TickEntry) * kTicks);
  std::memcpy(block.data(), &head, sizeof head);
  for (int t = 0; t < kTicks; ++t) {
    const TickEntry entry{100000 + t, 100 * t, 100000, t};
    std::memcpy(block.data() + sizeof head + sizeof entry * t, &entry, sizeof entry);
  }
  return block;
}

// The scratch folder and the two tables, filled with every stock once.
struct Tables {
  Tables() {
    market.Load(MapTablePath(kMarketFile), kMarketMapping);
    ticks.Load(MapTablePath(kTickFile), kTickMapping);
    for (int i = 0; i < kStocks; ++i) {
      market.Put(MarketOf(i));
      const std::vector<unsigned char> block = TickBlockOf(i);
      ticks.Put(block.data(), block.size());
    }
  }
  BenchDataFolder folder{"maptable"};
  KivMapMarket market;
  KivMapTick ticks;
};

void BM_MarketPut(benchmark::State& state) {
  Tables tables;
  std::vector<MarketRecord> records;
  for (int i = 0; i < kStocks; ++i) records.push_back(MarketOf(i));
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tables.market.Put(records[static_cast<size_t>(i)]));
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_MarketPut);

void BM_MarketGet(benchmark::State& state) {
  Tables tables;
  int i = 0;
  MarketRecord record;
  for (auto _ : state) {
    record.key = StockOf(i);
    benchmark::DoNotOptimize(tables.market.Get(record));
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_MarketGet);

void BM_MarketBytes(benchmark::State& state) {
  std::vector<MarketRecord> records;
  for (int i = 0; i < kStocks; ++i) records.push_back(MarketOf(i));
  MarketRecord copy;
  int i = 0;
  for (auto _ : state) {
    std::memcpy(&copy, &records[static_cast<size_t>(i)], sizeof copy);
    benchmark::DoNotOptimize(copy);
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_MarketBytes);

void BM_TickPut(benchmark::State& state) {
  Tables tables;
  std::vector<std::vector<unsigned char>> blocks;
  for (int i = 0; i < kStocks; ++i) blocks.push_back(TickBlockOf(i));
  int i = 0;
  for (auto _ : state) {
    const std::vector<unsigned char>& block = blocks[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(tables.ticks.Put(block.data(), block.size()));
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_TickPut);

void BM_TickCopy(benchmark::State& state) {
  Tables tables;
  int i = 0;
  for (auto _ : state) {
    EntryListCopy copy = tables.ticks.GetCopy(StockOf(i));
    benchmark::DoNotOptimize(copy.bytes.get());
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_TickCopy);

void BM_TickBytes(benchmark::State& state) {
  std::vector<std::vector<unsigned char>> blocks;
  for (int i = 0; i < kStocks; ++i) blocks.push_back(TickBlockOf(i));
  std::vector<unsigned char> copy(blocks[0].size());
  int i = 0;
  for (auto _ : state) {
    std::memcpy(copy.data(), blocks[static_cast<size_t>(i)].data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    i = (i + 1) % kStocks;
  }
}
BENCHMARK(BM_TickBytes);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("ratio index quote put / its bytes copied", "BM_MarketPut", "BM_MarketBytes");
    reporter.PrintRatio("ratio index quote get / its bytes copied", "BM_MarketGet", "BM_MarketBytes");
    reporter.PrintRatio("ratio day's tick block put / its bytes copied", "BM_TickPut", "BM_TickBytes");
    reporter.PrintRatio("ratio day's tick block copied out / its bytes copied", "BM_TickCopy", "BM_TickBytes");
  });
}
