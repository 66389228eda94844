// The files the UI thread reads or sets up, each at its largest size, with
// an anchor doing the same file work in the same run:
//
//   TableSetUp:       a mapped Data/Pstock table opened where it is asked
//                     (open, check, map, reserve, index): the trade table
//                     full, 10000 records of 20084 bytes (200 MB);
//   TableOpenAsked:   what the asking thread does when a pane opens the
//                     table on a worker: the mark and the worker's start;
//   TableKeysRead:    the anchor, the 10000 keys read with pread;
//   AdviceTableSetUp: the proposal dialog's advice table set up where the
//                     dialog opens it, full (10000 records, 3 MB);
//   ProfileWrite:     a value set there (read, edited, handed over);
//   ProfileKeyList:   a section's key names listed there;
//   ProfileRead:      a value missing from a 1 MB settings file (the cap):
//                     the whole file scanned;
//   StockTableLoad:   the stored stock table market.dat at 64 MB (the cap);
//   FrameLoad:        Frame.dat at 64 KB (the cap);
//   F10PageSection:   the main dialog's F10 page text, 8 MB (the cap),
//                     read and its last section cut out;
//   *PlainRead:       the anchors, one read of the same file.
//
// After the runs it prints each ratio to its anchor and each cost against
// one 16 ms frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BenchDataFolder.h"
#include "bench/RatioReporter.h"
#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "data/StockTable.h"
#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "panes/model/F10Texts.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "platform/sys/ProfileFile.h"
#include "platform/sys/Thread.h"
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"

namespace {

BenchDataFolder& Folder() {
  static BenchDataFolder folder("uifiles");
  return folder;
}

// The trade table with every record in use, made once.
std::string FullTradeTable() {
  static const std::string path = [] {
    Folder();
    const std::string made = MapTablePath(kTradeinfoFile);
    KivTradeinfo table;
    if (!table.Load(made, kTradeinfoMapping)) return std::string();
    unsigned char block[sizeof(TradeHead) + sizeof(TradeEntry)] = {};
    TradeHead head{};
    head.count = 1;
    for (uint32_t i = 0; i < table.GetLimit(); ++i) {
      head.stock = MakeStockId(100000 + i, 1);
      std::memcpy(block, &head, sizeof head);
      if (!table.Put(block, sizeof block)) return std::string();
    }
    return made;
  }();
  return path;
}

void BM_TableSetUp(benchmark::State& state) {
  const std::string path = FullTradeTable();
  if (path.empty()) {
    state.SkipWithError("the table could not be made");
    return;
  }
  KivTradeinfo table;
  for (auto _ : state) {
    if (!table.Load(path, kTradeinfoMapping)) state.SkipWithError("the table could not be opened");
    state.PauseTiming();
    table.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TableSetUp)->Unit(benchmark::kMillisecond);

// The advice table of the investment proposal, full (10000 records of 304
// bytes, 3 MB): the proposal dialog opens it on the UI thread.
void BM_AdviceTableSetUp(benchmark::State& state) {
  static const std::string path = [] {
    Folder();
    const std::string made = MapTablePath(kTGFile);
    KivMapTG table;
    if (!table.Load(made, kTGMapping)) return std::string();
    TGTableRecord record{};
    for (uint32_t i = 0; i < table.GetLimit(); ++i) {
      record.key = MakeStockId(100000 + i, 1);
      if (!table.Put(record)) return std::string();
    }
    return made;
  }();
  if (path.empty()) {
    state.SkipWithError("the table could not be made");
    return;
  }
  KivMapTG table;
  for (auto _ : state) {
    if (!table.Load(path, kTGMapping)) state.SkipWithError("the table could not be opened");
    state.PauseTiming();
    table.Close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdviceTableSetUp)->Unit(benchmark::kMillisecond);

struct OpenJob {
  KivTradeinfo* table;
  std::string path;
};

UINT RunOpen(void* param) {
  auto* job = static_cast<OpenJob*>(param);
  job->table->LoadIfClosed(job->path, kTradeinfoMapping);
  job->table->EndOpen();
  return 0;
}

void BM_TableOpenAsked(benchmark::State& state) {
  const std::string path = FullTradeTable();
  KivTradeinfo table;
  OpenJob job{&table, path};
  for (auto _ : state) {
    CWinThreadPtr worker;
    if (!table.IsOpen()) {
      table.BeginOpen();
      worker = AfxBeginThread(&RunOpen, &job);
    }
    state.PauseTiming();
    if (worker) ::WaitForSingleObject(worker->m_hThread, INFINITE);
    table.Close();
    state.ResumeTiming();
  }
}
// A few iterations: each pays a whole set-up outside the timing, and the
// asking thread's part is steady from the first.
BENCHMARK(BM_TableOpenAsked)->Unit(benchmark::kMicrosecond)->Iterations(8);

void BM_TableKeysRead(benchmark::State& state) {
  const std::string path = kiv::NativePath(FullTradeTable());
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int64_t sum = 0;
    for (uint32_t i = 0; i < kMapFileCapacity; ++i) {
      int32_t key = 0;
      if (::pread(fd, &key, sizeof key, sizeof(MapFileHeader) + static_cast<off_t>(i) * sizeof(TradeTableRecord)) > 0)
        sum += key;
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TableKeysRead)->Unit(benchmark::kMillisecond);

std::string WriteFile(const char* name, const std::string& bytes) {
  const std::string path = (Folder().Path() / "Data").string() + "/" + name;
  kiv::ReplaceFileAtomically(kiv::NativePath(path), bytes, 0644);
  return path;
}

void PlainRead(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    std::string bytes;
    kiv::ReadWholeFile(kiv::NativePath(path), &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}

// A settings file at the 1 MB cap: sections of ten keys.
const std::string& ProfilePath() {
  static const std::string path = [] {
    std::string text;
    for (int s = 0; text.size() < (1u << 20) - 64; ++s) {
      text += "[section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < 10; ++k) text += "key" + std::to_string(k) + "=value " + std::to_string(s * 10 + k) + "\r\n";
    }
    return WriteFile("system.ini", text.substr(0, (1u << 20) - 64));
  }();
  return path;
}

void BM_ProfileRead(benchmark::State& state) {
  const std::string& path = ProfilePath();
  char value[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPrivateProfileStringA("absent", "key9", "", value, sizeof value, path.c_str()));
  }
}
BENCHMARK(BM_ProfileRead)->Unit(benchmark::kMillisecond);

// A value set in the file at its cap: read, edited and handed to the file
// writer on the caller's thread. Each write changes the value, so that each
// has a new text to hand over.
void BM_ProfileWrite(benchmark::State& state) {
  const std::string& path = ProfilePath();
  int n = 0;
  for (auto _ : state) {
    const std::string value = std::to_string(++n % 10);
    benchmark::DoNotOptimize(WritePrivateProfileStringA("section1", "key9", value.c_str(), path.c_str()));
  }
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
}
BENCHMARK(BM_ProfileWrite)->Unit(benchmark::kMillisecond);

// The key names of a section of the file at its cap.
void BM_ProfileKeyList(benchmark::State& state) {
  const std::string& path = ProfilePath();
  char list[4096];
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetPrivateProfileStringA("section1", nullptr, "", list, sizeof list, path.c_str()));
  }
}
BENCHMARK(BM_ProfileKeyList)->Unit(benchmark::kMillisecond);

void BM_ProfilePlainRead(benchmark::State& state) { PlainRead(state, ProfilePath()); }
BENCHMARK(BM_ProfilePlainRead)->Unit(benchmark::kMillisecond);

// A stock-table group of as many rows as fit in limit bytes.
std::string StockGroupBytes(size_t limit) {
  KivNetPack pack;
  std::string bytes;
  const int32_t step = 20000;
  int32_t rows = 0;
  auto addRowsUpTo = [&](int32_t end) {
    for (; rows < end; ++rows) {
      const int32_t r = rows;
      pack.SetInt32(static_cast<int32_t>(MakeStockId(static_cast<uint32_t>(r % 1000000), 1 + r / 1000000)),
                    FIELD_STOCK_ID, r);
      char name[32] = {};
      std::snprintf(name, sizeof name, "stock %d", r);
      pack.SetText(name, sizeof name, FIELD_STOCK_NAME, r);
    }
  };
  // The first step's size says what a row takes: the rows then go near the
  // limit at once and grow a step at a time, each growth packed whole.
  addRowsUpTo(step);
  if (!KivNetPack(pack).GetAllPackData(bytes) || bytes.size() > limit) return std::string();
  const size_t perRow = bytes.size() / step + 1;
  addRowsUpTo(std::max<int32_t>(step, static_cast<int32_t>(limit / perRow) / step * step - step));
  for (;;) {
    std::string next;
    if (!KivNetPack(pack).GetAllPackData(next) || next.size() > limit) return bytes;
    bytes.swap(next);
    addRowsUpTo(rows + step);
  }
}

const std::string& StockTablePath() {
  static const std::string path = WriteFile(kStockTableFile, StockGroupBytes(64u << 20));
  return path;
}

void BM_StockTableLoad(benchmark::State& state) {
  const std::string& path = StockTablePath();
  for (auto _ : state) {
    CKivStockTable table;
    if (!table.LoadFromFile(path)) state.SkipWithError("market.dat was not read");
  }
}
BENCHMARK(BM_StockTableLoad)->Unit(benchmark::kMillisecond);

void BM_StockTablePlainRead(benchmark::State& state) { PlainRead(state, StockTablePath()); }
BENCHMARK(BM_StockTablePlainRead)->Unit(benchmark::kMillisecond);

const std::string& FramePath() {
  static const std::string path = WriteFile("Frame.dat", StockGroupBytes(CKivDesk_Wnd_Toolbar::kMaxFrameFileBytes));
  return path;
}

void BM_FrameLoad(benchmark::State& state) {
  const std::string& path = FramePath();
  for (auto _ : state) {
    KivNetPack pack;
    benchmark::DoNotOptimize(CKivDesk_Wnd_Toolbar::LoadFrameFile(path, &pack));
  }
}
BENCHMARK(BM_FrameLoad)->Unit(benchmark::kMicrosecond);

void BM_FramePlainRead(benchmark::State& state) { PlainRead(state, FramePath()); }
BENCHMARK(BM_FramePlainRead)->Unit(benchmark::kMicrosecond);

// The F10 page text at its 8 MB cap: sixteen marked sections.
const std::string& F10PagePath() {
  static const std::string path = [] {
    std::string text;
    const std::string line(100, 'x');
    for (int s = 0; s < 16; ++s) {
      text += "☆section" + std::to_string(s) + "☆\r\n";
      while (text.size() < static_cast<size_t>(s + 1) * ((8u << 20) / 16) - 200) text += line + "\r\n";
    }
    return WriteFile("600202.txt", text);
  }();
  return path;
}

void BM_F10PageSection(benchmark::State& state) {
  const std::string& path = F10PagePath();
  for (auto _ : state) {
    std::string text, section;
    kiv::ReadWholeFile(kiv::NativePath(path), &text, size_t(8) << 20);
    benchmark::DoNotOptimize(kiv::ExtractMarkedSection(text, "☆section15☆", &section));
  }
}
BENCHMARK(BM_F10PageSection)->Unit(benchmark::kMillisecond);

void BM_F10PagePlainRead(benchmark::State& state) { PlainRead(state, F10PagePath()); }
BENCHMARK(BM_F10PagePlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("ratio table set-up (open, map, reserve, index) / pread of its keys", "BM_TableSetUp",
                      "BM_TableKeysRead");
  reporter.PrintRatio("ratio advice table set-up (3 MB) / pread of the trade table's keys", "BM_AdviceTableSetUp",
                      "BM_TableKeysRead");
  reporter.PrintRatio("ratio the asking thread's part of an open on a worker / the set-up", "BM_TableOpenAsked",
                      "BM_TableSetUp");
  reporter.PrintRatio("ratio 1 MB settings value / plain read", "BM_ProfileRead", "BM_ProfilePlainRead");
  reporter.PrintRatio("ratio 1 MB settings write / plain read", "BM_ProfileWrite", "BM_ProfilePlainRead");
  reporter.PrintRatio("ratio 1 MB settings key list / plain read", "BM_ProfileKeyList", "BM_ProfilePlainRead");
  reporter.PrintRatio("ratio 64 MB market.dat load / plain read", "BM_StockTableLoad", "BM_StockTablePlainRead");
  reporter.PrintRatio("ratio 64 KB Frame.dat load / plain read", "BM_FrameLoad", "BM_FramePlainRead");
  reporter.PrintRatio("ratio 8 MB F10 page section / plain read", "BM_F10PageSection", "BM_F10PagePlainRead");
  reporter.PrintBudget("table set-up, 200 MB", "BM_TableSetUp");
  reporter.PrintBudget("table open asked", "BM_TableOpenAsked");
  reporter.PrintBudget("advice table set-up, 3 MB", "BM_AdviceTableSetUp");
  reporter.PrintBudget("settings value, 1 MB", "BM_ProfileRead");
  reporter.PrintBudget("settings write, 1 MB", "BM_ProfileWrite");
  reporter.PrintBudget("settings key list, 1 MB", "BM_ProfileKeyList");
  reporter.PrintBudget("market.dat load, 64 MB", "BM_StockTableLoad");
  reporter.PrintBudget("Frame.dat load, 64 KB", "BM_FrameLoad");
  reporter.PrintBudget("F10 page section, 8 MB", "BM_F10PageSection");
  benchmark::Shutdown();
  return 0;
}
