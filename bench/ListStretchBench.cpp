// How long the UI thread is held at a stretch while a big list shows: the
// change ranking (21 columns) over the whole 1,366 x 768 screen, driven as
// the terminal drives it, every message the UI thread handles timed on its
// own. The longest of them is what a user feels: no key, click or paint
// gets in while one runs.
//
//   Reply:   a reply of 640 rows (one market), 5,000 (the whole market),
//            20,000 (the list's cap) or 30,000 (a server sending more than the
//            list shows) comes through the list's handler on a thread of its
//            own, as the network's I/O thread hands it over, while the UI
//            thread handles what comes; then what it left (the paint). Two
//            replies differing in every value take turns, as refreshes in a
//            trading minute do.
//   Start:   the list made at start over a cache file of 1,000 rows, of
//            20,000 rows and of 200,000 rows (a hostile one: ten times the
//            cap), until its cached rows are painted.
//
//   SlowDisk: every fsync held 1.5 s (the whole-file writes' disk seam), as
//            a busy spinning disk, a network home or a failing stick gives;
//            the watch list filled, the monitoring page refreshed and
//            filled, the market-risk page filled and a stock opened (its
//            bars arrived and its ex-rights), each until the files they
//            wrote are on disk. Anchors: the same write done on the UI
//            thread, and the same work on the disk as it is (FastDisk).
//   BigCache: the watch list, the monitoring page (alerts and attention)
//            and the market-risk page made over a well-formed 60 MB cache
//            file, until its rows are shown. Anchor: the same file read on
//            the UI thread, and the lists read on a worker (Start above).
//   BigDay:  a stock whose .day cache is 60 MB (1.31 M bars) opened, 30 s
//            of showing it (six polls' replies, handed in at once rather
//            than waited for, the clock moved 5 s a poll), then another
//            stock opened.
//
// Each run's counter frames_held is the longest stretch against one 16 ms
// frame, frames_cpu the longest a message took of the UI thread's own
// processor time (which a loaded machine does not stretch); after the runs
// the longest of every run are printed. The anchor is the frame,
// measured in the same run by the reporter's clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchDataFolder.h"
#include "bench/RatioReporter.h"
#include "bench/RiseReplies.h"
#include "bench/WindowlessChartHost.h"
#include "chart/engine/ChartBarDelivery.h"
#include "chart/engine/ChartIds.h"
#include "chart/engine/ChartModel.h"
#include "data/CachePath.h"
#include "data/Congfig.h"
#include "data/KLineCacheFile.h"
#include "lists/ListIds.h"
#include "lists/model/ListCacheFile.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/ranking/KivDesk_List_Rise.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "lists/watch/KivDesk_List_Zixuan3.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "platform/core/MessageLoop.h"
#include "platform/post/Posting.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/FileWriter.h"
#include "platform/sys/Files.h"
#include "res/ResourceTables.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "tests/support/CacheFileWriters.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSegment = 53;

std::string Sized(const char* what, int rows) { return std::string(what) + "_" + std::to_string(rows); }

// The longest stretch of a message: its real time (what a user waits) and
// the UI thread's own processor time in it (what the thread did, without
// the time a loaded machine gave to others), seconds.
struct Stretch {
  double wall = 0;
  double cpu = 0;
  void Keep(const Stretch& other) {
    wall = std::max(wall, other.wall);
    cpu = std::max(cpu, other.cpu);
  }
};

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times what runs from its making to Stop.
class StretchTimer {
 public:
  Stretch Stop() const { return {std::chrono::duration<double>(Clock::now() - wall_).count(), ThreadSeconds() - cpu_}; }

 private:
  Clock::time_point wall_ = Clock::now();
  double cpu_ = ThreadSeconds();
};

// The longest stretch of each benchmark over all its runs.
std::map<std::string, Stretch>& Longest() {
  static std::map<std::string, Stretch> longest;
  return longest;
}

// Handles every message ready now, each timed; how many were handled.
int PumpTimed(Stretch* longest) {
  int handled = 0;
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    const StretchTimer timer;
    if (!kiv::PreTranslateMessageChain(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    longest->Keep(timer.Stop());
    ++handled;
  }
  return handled;
}

// Pumps, timed, until done() holds and nothing is left to handle.
void PumpTimedUntil(Stretch* longest, const std::function<bool()>& done) {
  for (;;) {
    const bool finished = done();
    if (PumpTimed(longest) == 0) {
      if (finished) return;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
}

// A headless screen, a data folder and a parent the size of the screen.
struct StretchScene {
  StretchScene() {
    kiv::ResetWindowSystemForTesting();
    kiv::res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), 1366, 768);
    services.net = &net;
    services.dataFolder = kiv::GetDataFolder();
    parent.CreateEx(0, "StretchBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1366, 768), nullptr, 0);
  }
  ~StretchScene() {
    net.Shutdown();
    CloseList();
    parent.DestroyWindow();
    kiv::ResetWindowSystemForTesting();
  }
  // The rise list on the segment, made (and its cache read) in one timed
  // stretch.
  void OpenList(Stretch* longest) {
    list = std::make_unique<CKivDesk_List_Rise>(services);
    list->SetSegment(kSegment);
    const StretchTimer timer;
    list->Create(nullptr, "KIV_LIST_RISE", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1366, 768), &parent, 524);
    longest->Keep(timer.Stop());
  }
  void CloseList() {
    if (list) list->DestroyWindow();
    list.reset();
  }
  BenchDataFolder folder{"stretch"};
  CNetService net;
  kiv::ListServices services;
  CWnd parent;
  std::unique_ptr<CKivDesk_List_Rise> list;
};

void Report(benchmark::State& state, const std::string& name, const Stretch& longest) {
  Longest()[name].Keep(longest);
  state.counters["frames_held"] = longest.wall / RatioReporter::kFrameBudgetSeconds;
  state.counters["frames_cpu"] = longest.cpu / RatioReporter::kFrameBudgetSeconds;
}

void BM_ReplyStretch(benchmark::State& state, int rows) {
  StretchScene scene;
  Stretch ignored;
  scene.OpenList(&ignored);
  const KivNetPack replies[2] = {bench::RiseReply(rows, 0), bench::RiseReply(rows, 1)};
  const int shown = std::min(rows, 20000);
  int turn = 0;
  const auto refresh = [&](Stretch* longest) {
    const PacketHandler handler = scene.list->ReplyHandler();
    KivNetPack payload(replies[turn++ % 2]);
    std::atomic<bool> done{false};
    std::thread network([&] {
      handler(payload, DT_RISE, 0);
      done = true;
    });
    PumpTimedUntil(longest, [&] { return done.load(); });
    network.join();
    PumpTimedUntil(longest, [&] { return scene.list->GetRowCount() == shown; });
  };
  // The first paint of the process loads the fonts and the bars' arrows:
  // not what is measured.
  refresh(&ignored);
  Stretch longest;
  for (auto _ : state) refresh(&longest);
  Report(state, Sized("BM_ReplyStretch", rows), longest);
}

void BM_StartStretch(benchmark::State& state, int rows) {
  StretchScene scene;
  {
    // The process's first list loads the fonts: not what is measured.
    Stretch ignored;
    scene.OpenList(&ignored);
    scene.CloseList();
    PumpTimed(&ignored);
  }
  {
    KivNetPack reply = bench::RiseReply(rows);
    kiv::test::WriteListCache(CKivDesk_List_Rise::CacheFileOf(kiv::GetDataFolder(), kSegment), reply);
  }
  const std::string cacheFile = CKivDesk_List_Rise::CacheFileOf(kiv::GetDataFolder(), kSegment).Path();
  const int shown = std::min(rows, 20000);
  Stretch longest;
  for (auto _ : state) {
    scene.OpenList(&longest);
    PumpTimedUntil(&longest, [&] { return scene.list->GetRowCount() == shown; });
    state.PauseTiming();
    scene.CloseList();
    PumpTimed(&longest);
    state.ResumeTiming();
  }
  Report(state, Sized("BM_StartStretch", rows), longest);
}

// --- A slow disk -------------------------------------------------------------

constexpr auto kSlowSync = std::chrono::milliseconds(1500);

// Every fsync of a whole-file write held 1.5 s while it lives (slow), or
// the disk as it is.
class SlowDisk {
 public:
  explicit SlowDisk(bool slow = true) {
    if (slow) kiv::SetDiskSeamForTesting([](const std::string&) { std::this_thread::sleep_for(kSlowSync); });
  }
  ~SlowDisk() {
    kiv::FileWriter::Shared().Flush(std::chrono::minutes(5));
    kiv::SetDiskSeamForTesting(nullptr);
  }
  SlowDisk(const SlowDisk&) = delete;
  SlowDisk& operator=(const SlowDisk&) = delete;
};

bool AllWritten() { return kiv::FileWriter::Shared().Flush(std::chrono::milliseconds(0)); }

// Runs work on a thread of its own, as the network's I/O thread hands a
// reply over, while the UI thread handles what comes, timed; then until
// every file given to the writer is on disk.
void OnNetworkThenWritten(Stretch* longest, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread network([&] {
    work();
    done = true;
  });
  PumpTimedUntil(longest, [&] { return done.load(); });
  network.join();
  PumpTimedUntil(longest, AllWritten);
}

// Runs work on the UI thread, timed as one stretch, then pumps until every
// file given to the writer is on disk.
void OnUiThenWritten(Stretch* longest, const std::function<void()>& work) {
  {
    const StretchTimer timer;
    work();
    longest->Keep(timer.Stop());
  }
  PumpTimedUntil(longest, AllWritten);
}

KivNetPack Reply(const KivNetPack& group, int32_t groupId) {
  KivNetPack reply;
  reply.SetPack(group, groupId, 0);
  return reply;
}

// Rows whose values change with turn, so that no write is skipped as
// unchanged.
KivNetPack WatchRows(int rows, int turn) {
  KivNetPack pack;
  for (int r = 0; r < rows; ++r) {
    pack.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, kMarketShanghai)), FIELD_STOCK_ID, r);
    pack.SetInt32(100000 + turn * 10 + r, FIELD_LAST_PRICE, r);
    pack.SetInt32(20150307, 300000025, r);
  }
  return pack;
}
KivNetPack AlertGroup(int rows, int turn) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r % 5000, kMarketShanghai)), FIELD_STOCK_ID, r);
    group.SetInt32(100000 + turn, FIELD_LAST_PRICE, r);
    group.SetInt32(930 + r % 300, 300000040, r);
  }
  return group;
}
KivNetPack AttentionGroup(int rows, int turn) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r % 5000, kMarketShanghai)), FIELD_STOCK_ID, r);
    group.SetInt16(static_cast<int16_t>(1 + r % 6), 200000012, r);
    group.SetInt16(static_cast<int16_t>(1 + r % 10), 200000010, r);
    group.SetInt16(static_cast<int16_t>(1 + (r + turn) % 50), 200000011, r);
  }
  return group;
}
KivNetPack RiskGroup(int rows, int turn) {
  KivNetPack group;
  for (int r = 0; r < rows; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(1 + r % 900, kMarketShanghai)), FIELD_STOCK_ID, r);
    group.SetInt32(32000000 + turn, FIELD_LAST_PRICE, r);
    group.SetInt64(40000000000LL, FIELD_RISK_VOLUME, r);
    group.SetInt64(400000000000LL, FIELD_RISK_AMOUNT, r);
  }
  return group;
}

constexpr int32_t kGroupAlerts = 100010041;
constexpr int32_t kGroupAttention = 100010027;
const std::vector<UINT> kPageSkins = {161, 160, 162};
const CRect kPage(0, 0, 1366, 700);

// The configuration with a login's server time, without its server-list
// thread.
std::unique_ptr<CCongfig> LoggedInConfig() {
  CongfigOptions options;
  options.startServerListThread = false;
  auto config = std::make_unique<CCongfig>(options);
  config->SetServerTime(2000000000);
  return config;
}

std::unique_ptr<CKLineSeries> DayBars(StockId stock, int count, int turn) {
  auto series = std::make_unique<CKLineSeries>();
  series->SetStock(stock);
  series->SetDataType(kiv::kDataTypeDay);
  const int64_t first = 1000000000 - 1000000000 % 86400 + 7 * 3600;
  for (int i = 0; i < count; ++i) {
    KLineBar bar{};
    bar.time = first + int64_t(i) * 86400;
    bar.close = 10.0f + static_cast<float>((i + turn) % 50);
    bar.open = bar.close - 0.1f;
    bar.high = bar.close + 0.2f;
    bar.low = bar.close - 0.2f;
    series->AddBar(bar, 1, 0, 0, 1);
  }
  return series;
}

KivNetPack ExRightsReply(StockId stock, int turn) {
  KivNetPack rows;
  rows.SetInt32(1000000000 + turn * 86400, kiv::FIELD_EXRIGHTS_DATE, 0);
  rows.SetInt32(1000, kiv::FIELD_EXRIGHTS_BONUS, 0);
  rows.SetInt32(0, kiv::FIELD_EXRIGHTS_RIGHTS, 0);
  rows.SetInt32(0, kiv::FIELD_EXRIGHTS_RIGHTS_PRICE, 0);
  rows.SetInt32(1000, kiv::FIELD_EXRIGHTS_CASH, 0);
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  group.SetPack(rows, kiv::GROUP_EXRIGHTS_ROWS, 0);
  return Reply(group, kiv::GROUP_EXRIGHTS_REPLY);
}

enum class Page { kWatch, kMonitor, kRisk, kStock };
const char* PageName(Page page) {
  switch (page) {
    case Page::kWatch: return "watch";
    case Page::kMonitor: return "monitor";
    case Page::kRisk: return "risk";
    case Page::kStock: return "stock";
  }
  return "?";
}

// Each window makes its files written as the terminal drives it, with
// every fsync held 1.5 s (or on the disk as it is, the anchor of what the
// window's own work holds); the longest stretch of the UI thread until the
// files are on disk.
void BM_DiskStretch(benchmark::State& state, Page page, bool slow) {
  StretchScene scene;
  const auto config = LoggedInConfig();
  scene.services.config = config.get();
  {
    // The process's first page loads the fonts and skins: not what is
    // measured.
    CKivDesk_Wnd_ShortEx first(kPageSkins, scene.services);
    first.CreatePage("Kiv_Wnd_ShortEx", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 525);
    Stretch ignored;
    PumpTimed(&ignored);
    first.DestroyWindow();
    PumpTimedUntil(&ignored, AllWritten);
  }
  SlowDisk disk(slow);
  Stretch longest;
  int turn = 0;
  switch (page) {
    case Page::kWatch: {
      CKivDesk_List_Zixuan3 list(scene.services);
      list.CreatePage("Kiv_List_ZiXuan", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 152);
      Stretch ignored;
      PumpTimedUntil(&ignored, [&] { return list.StoredReadsDone() == 1; });
      for (auto _ : state) {
        // A quote fill, as the main dialog forwards it every 5 s.
        kiv::PostOwned(list.m_hWnd, WM_KIV_WATCH_FORWARD, std::make_unique<KivNetPack>(WatchRows(60, ++turn)), 0);
        PumpTimedUntil(&longest, [] { return kiv::FileWriter::Shared().GetCounts().given > 0 && AllWritten(); });
      }
      list.DestroyWindow();
      break;
    }
    case Page::kMonitor: {
      CKivDesk_Wnd_ShortEx monitor(kPageSkins, scene.services);
      monitor.CreatePage("Kiv_Wnd_ShortEx", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 525);
      Stretch ignored;
      PumpTimedUntil(&ignored, [&] { return monitor.AttentionLoadsDone() == 1; });
      const PacketHandler alerts = monitor.AlertList()->ReplyHandler();
      for (auto _ : state) {
        // The alerts refreshed from the strip (their cache read again),
        // then the page's two replies.
        monitor.PostMessage(WM_KIV_SELECT, kIdcShortExTab, 0);
        ++turn;
        OnNetworkThenWritten(&longest, [&] {
          KivNetPack attention = Reply(AttentionGroup(60, turn), kGroupAttention);
          KivNetPack alert = Reply(AlertGroup(50, turn), kGroupAlerts);
          const uint32_t attentionType = DT_SHORT_EX, alertType = DT_SHORT_EX_LIST, extra = 0;
          monitor.OnPacket(attention, attentionType, extra);
          alerts(alert, alertType, extra);
        });
      }
      monitor.DestroyWindow();
      break;
    }
    case Page::kRisk: {
      CKivDesk_Wnd_MarkRisk risk(scene.services);
      risk.CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 240);
      risk.PlacePane(2, kPage);
      Stretch ignored;
      PumpTimedUntil(&ignored, [&] { return risk.StoredRowsRead(); });
      for (auto _ : state) {
        ++turn;
        OnNetworkThenWritten(&longest, [&] {
          KivNetPack reply = Reply(RiskGroup(8, turn), GROUP_MARKET_RISK);
          const uint32_t type = DT_MARKET_RISK, extra = 0;
          risk.OnPacket(reply, type, extra);
        });
      }
      risk.DestroyWindow();
      break;
    }
    case Page::kStock: {
      WindowlessChartHost host;
      kiv::ChartModel model(host, kiv::ChartServices{});
      const StockId stocks[2] = {MakeStockId(600000, kMarketShanghai), MakeStockId(600004, kMarketShanghai)};
      for (auto _ : state) {
        // A stock opened (its cached bars read), its bars and its
        // ex-rights arriving (both files rewritten).
        StockId id = stocks[turn % 2];
        ++turn;
        OnUiThenWritten(&longest, [&] {
          model.SetStock(&id, kiv::kDataTypeDay);
          model.OnSeriesReady(reinterpret_cast<WPARAM>(DayBars(id, 2000, turn).release()), 0);
          KivNetPack exRights = ExRightsReply(id, turn);
          const uint32_t type = DT_KLINE_INFO, extra = 0;
          model.OnPacket(exRights, type, extra);
          LRESULT result = 0;
          model.HandleMessage(kiv::WM_KIV_EXRIGHTS_READY, 0, 0, &result);
        });
      }
      break;
    }
  }
  Report(state, std::string(slow ? "BM_SlowDiskStretch_" : "BM_FastDiskStretch_") + PageName(page), longest);
}

// What each window did before: the same file written on the UI thread,
// through the same slow disk.
void BM_SlowDiskOnUiThread(benchmark::State& state) {
  BenchDataFolder folder("slowdisk");
  SlowDisk disk;
  const kiv::ListCacheFile file = kiv::ListCacheFile::InDataFolder(kWatchStoredRowsFile, kiv::ListCacheLayout::Bare());
  int turn = 0;
  Stretch longest;
  for (auto _ : state) {
    const StretchTimer timer;
    kiv::test::WriteListCache(file, WatchRows(60, ++turn));
    longest.Keep(timer.Stop());
  }
  Report(state, "BM_SlowDiskOnUiThread", longest);
}

// --- 60 MB caches -------------------------------------------------------------

constexpr size_t kBigCacheBytes = 60u << 20;

// A well-formed pack of rows made by rowsOf, just over 60 MB with its lead
// word; built once per file.
template <class RowsOf>
KivNetPack BigPack(RowsOf rowsOf, size_t leadBytes) {
  std::string bytes;
  rowsOf(1000).GetAllPackData(bytes);
  const size_t perRow = bytes.size() / 1000 + 1;
  const int rows = static_cast<int>((kBigCacheBytes - leadBytes) / perRow);
  return rowsOf(rows);
}

enum class BigFile { kSelf, kAlerts, kAttention, kRisk };
const char* BigFileName(BigFile file) {
  switch (file) {
    case BigFile::kSelf: return "self.data";
    case BigFile::kAlerts: return "HQJK.data";
    case BigFile::kAttention: return "PJ.data";
    case BigFile::kRisk: return "markrise.data";
  }
  return "?";
}

kiv::ListCacheFile BigFileOf(BigFile file) {
  const std::string path = kiv::GetDataFolder() + "/" + BigFileName(file);
  if (file == BigFile::kAlerts) return kiv::ListCacheFile(path, kiv::ListCacheLayout::Kind(0));
  return kiv::ListCacheFile(path, kiv::ListCacheLayout::Bare());
}

void WriteBigFile(BigFile file) {
  const kiv::ListCacheFile cache = BigFileOf(file);
  switch (file) {
    case BigFile::kSelf:
      kiv::test::WriteListCache(cache, BigPack([](int rows) { return WatchRows(rows, 0); }, 0));
      break;
    case BigFile::kAlerts:
      kiv::test::WriteListCache(cache, BigPack([](int rows) { return Reply(AlertGroup(rows, 0), kGroupAlerts); }, 2));
      break;
    case BigFile::kAttention:
      kiv::test::WriteListCache(cache,
                                BigPack([](int rows) { return Reply(AttentionGroup(rows, 0), kGroupAttention); }, 0));
      break;
    case BigFile::kRisk:
      kiv::test::WriteListCache(cache, BigPack([](int rows) { return RiskGroup(rows, 0); }, 0));
      break;
  }
}

// The window made over its 60 MB file, until the file's rows are shown:
// the longest stretch of the UI thread.
void BM_BigCacheStretch(benchmark::State& state, BigFile file) {
  StretchScene scene;
  const auto config = LoggedInConfig();
  scene.services.config = config.get();
  WriteBigFile(file);
  Stretch longest;
  Stretch ignored;
  for (auto _ : state) {
    const StretchTimer made;
    switch (file) {
      case BigFile::kSelf: {
        CKivDesk_List_Zixuan3 list(scene.services);
        list.CreatePage("Kiv_List_ZiXuan", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 152);
        longest.Keep(made.Stop());
        PumpTimedUntil(&longest, [&] { return list.StoredReadsDone() == 1 && list.GetRowCount() > 0; });
        list.DestroyWindow();
        break;
      }
      case BigFile::kAlerts:
      case BigFile::kAttention: {
        CKivDesk_Wnd_ShortEx monitor(kPageSkins, scene.services);
        monitor.CreatePage("Kiv_Wnd_ShortEx", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 525);
        longest.Keep(made.Stop());
        PumpTimedUntil(&longest, [&] {
          return file == BigFile::kAlerts ? monitor.AlertList()->CacheLoadsDone() == 1
                                          : monitor.AttentionLoadsDone() == 1;
        });
        monitor.DestroyWindow();
        break;
      }
      case BigFile::kRisk: {
        CKivDesk_Wnd_MarkRisk risk(scene.services);
        risk.CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, kPage, &scene.parent, 240);
        risk.PlacePane(2, kPage);
        longest.Keep(made.Stop());
        PumpTimedUntil(&longest, [&] { return risk.StoredRowsRead(); });
        risk.DestroyWindow();
        break;
      }
    }
    PumpTimed(&ignored);
  }
  Report(state, std::string("BM_BigCacheStretch_") + BigFileName(file), longest);
}

// Anchor: the same 60 MB file read on the UI thread, as the windows did.
void BM_BigCacheOnUiThread(benchmark::State& state, BigFile file) {
  BenchDataFolder folder("bigcache");
  WriteBigFile(file);
  const kiv::ListCacheFile cache = BigFileOf(file);
  Stretch longest;
  for (auto _ : state) {
    const StretchTimer timer;
    KivNetPack pack;
    benchmark::DoNotOptimize(cache.Read(pack));
    longest.Keep(timer.Stop());
  }
  Report(state, std::string("BM_BigCacheOnUiThread_") + BigFileName(file), longest);
}

// --- a stock with a 60 MB .day ---------------------------------------------

// The chart model's host with a window of the layer, as the chart window
// is: what the model posts to its chart (series, ex-rights, the results of
// its workers) comes back to it through the window, timed with the rest.
// Workers run; timers are not kept (the benchmark hands the polls' replies
// in itself).
class WindowedChartHost : public kiv::ChartModelHost {
 public:
  WindowedChartHost() : window_(this) {
    window_.CreateEx(0, "ChartHost", "chart", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
  }
  ~WindowedChartHost() override { window_.DestroyWindow(); }
  HWND ChartHwnd() const override { return window_.GetSafeHwnd(); }
  BOOL PostToChart(UINT msg, WPARAM wParam, LPARAM lParam) override {
    return ::PostMessage(window_.GetSafeHwnd(), msg, wParam, lParam);
  }
  LRESULT SendToParent(UINT, WPARAM, LPARAM) override { return 0; }
  void SetChartTimer(UINT, UINT) override {}
  void KillChartTimer(UINT) override {}
  CWinThreadPtr StartWorker(AFX_THREADPROC proc, void* param) override { return AfxBeginThread(proc, param); }
  int64_t Now() const override { return now; }
  void InvalidateChart() override {}
  void DestroyWindow() { window_.DestroyWindow(); }

  kiv::ChartModel* model = nullptr;
  int64_t now = 2000000000;
  std::atomic<int> seriesHandled{0};

 private:
  class HostWnd : public CWnd {
   public:
    explicit HostWnd(WindowedChartHost* host) : host_(host) {}

   protected:
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
      LRESULT result = 0;
      if (msg >= WM_USER && host_->model && host_->model->HandleMessage(msg, wParam, lParam, &result)) {
        if (msg == kiv::WM_KIV_SERIES_READY) ++host_->seriesHandled;
        return result;
      }
      return CWnd::OnMessage(msg, wParam, lParam);
    }

   private:
    WindowedChartHost* host_;
  };
  HostWnd window_;
};

constexpr int64_t kBigDayLastBar = 1999900800;  // the day before the host's "now", 00:00 UTC
constexpr size_t kBigDayBytes = 60u << 20;

// A well-formed .day of just over 60 MB (1.31 M bars a minute apart, as two
// decades of minutes or a planted file hold), written byte by byte so that
// no bound of the program's own encoder shortens it.
void WriteBigDayFile(StockId stock) {
  const int32_t bars = static_cast<int32_t>((kBigDayBytes - kKLineCacheHeaderSize) / kKLineCacheBytesPerBar) + 1;
  std::string bytes;
  bytes.reserve(kKLineCacheHeaderSize + kKLineCacheBytesPerBar * static_cast<size_t>(bars));
  const auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  const uint32_t version = kKLineCacheVersion, type = kiv::kDataTypeDay;
  const uint16_t variant = 0;
  const char reserved[16] = {};
  put(&version, 4);
  put(&stock, 4);
  put(reserved, sizeof reserved);
  put(&type, 4);
  put(&variant, 2);
  put(&bars, 4);
  for (int32_t i = 0; i < bars; ++i) {
    KLineBar bar{};
    bar.time = kBigDayLastBar - int64_t(bars - 1 - i) * 60;
    bar.close = 10.0f + static_cast<float>(i % 50) / 10.0f;
    bar.open = bar.close - 0.1f;
    bar.high = bar.close + 0.2f;
    bar.low = bar.close - 0.2f;
    bar.volume = 1000;
    bar.amount = 100000;
    put(&bar, sizeof bar);
  }
  const uint32_t flags = 1;
  const float value = 0;
  for (int32_t i = 0; i < bars; ++i) put(&flags, 4);
  for (int32_t i = 0; i < 2 * bars; ++i) put(&value, 4);
  StockId id = stock;
  const std::string path = kiv::NativePath(kiv::CachePathOf(&id, kiv::kDataTypeDay));
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  kiv::ReplaceFileAtomically(path, bytes, 0644);
}

// A stock whose .day is 60 MB opened, and 30 s of showing it: the poll's
// reply every 5 s, six times, each coming through the network's I/O thread
// as the bar handler does (the cached bars with the reply's newest bar,
// posted to the chart), while the UI thread handles what comes; the host's
// clock moves 5 s a poll, so the model saves as it does every 30 s. The
// timers themselves are not waited for: the replies they ask for are handed
// in at once. Then another stock is opened (the big one's bars saved). Each
// iteration starts from the 60 MB file again.
void BM_BigDayStretch(benchmark::State& state) {
  StretchScene scene;
  const StockId big = MakeStockId(600000, kMarketShanghai), other = MakeStockId(600004, kMarketShanghai);
  Stretch longest;
  Stretch ignored;
  for (auto _ : state) {
    state.PauseTiming();
    PumpTimedUntil(&ignored, AllWritten);
    WriteBigDayFile(big);
    state.ResumeTiming();
    WindowedChartHost host;
    auto model = std::make_unique<kiv::ChartModel>(host, kiv::ChartServices{});
    host.model = model.get();
    model->OnShowWindow(TRUE);
    StockId id = big;
    {
      const StretchTimer timer;
      model->SetStock(&id, kiv::kDataTypeDay);
      longest.Keep(timer.Stop());
    }
    PumpTimedUntil(&longest, [&] { return model->Series() && model->Series()->GetCount() > 0; });
    for (int poll = 0; poll < 6; ++poll) {
      host.now += 5;
      const int handled = host.seriesHandled;
      const HWND chart = host.ChartHwnd();
      std::atomic<bool> done{false};
      std::thread network([&, chart] {
        std::unique_ptr<CKLineSeries> series = kiv::NewCachedSeries(big, kiv::kDataTypeDay, nullptr);
        KLineBar bar{};
        bar.time = kBigDayLastBar + 86400;
        bar.close = bar.open = bar.high = bar.low = 11.0f + static_cast<float>(poll) / 10.0f;
        bar.volume = 1000;
        series->AddBar(bar, 0, 0, 0, 1);
        kiv::PostSeries(chart, std::move(series));
        done = true;
      });
      PumpTimedUntil(&longest, [&] { return done.load() && host.seriesHandled > handled; });
      network.join();
    }
    id = other;
    {
      const StretchTimer timer;
      model->SetStock(&id, kiv::kDataTypeDay);
      longest.Keep(timer.Stop());
    }
    PumpTimed(&longest);
    host.DestroyWindow();
    model.reset();
    PumpTimed(&ignored);
  }
  PumpTimedUntil(&ignored, AllWritten);
  Report(state, "BM_BigDayStretch", longest);
}
}  // namespace

int main(int argc, char** argv) {
  for (int rows : {640, 5000, 20000, 30000}) {
    benchmark::RegisterBenchmark(Sized("BM_ReplyStretch", rows).c_str(), BM_ReplyStretch, rows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (int rows : {1000, 20000, 200000}) {
    benchmark::RegisterBenchmark(Sized("BM_StartStretch", rows).c_str(), BM_StartStretch, rows)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  for (Page page : {Page::kWatch, Page::kMonitor, Page::kRisk, Page::kStock}) {
    for (bool slow : {true, false}) {
      benchmark::RegisterBenchmark(
          (std::string(slow ? "BM_SlowDiskStretch_" : "BM_FastDiskStretch_") + PageName(page)).c_str(), BM_DiskStretch,
          page, slow)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
    }
  }
  benchmark::RegisterBenchmark("BM_SlowDiskOnUiThread", BM_SlowDiskOnUiThread)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(2);
  for (BigFile file : {BigFile::kSelf, BigFile::kAlerts, BigFile::kAttention, BigFile::kRisk}) {
    benchmark::RegisterBenchmark((std::string("BM_BigCacheStretch_") + BigFileName(file)).c_str(), BM_BigCacheStretch,
                                 file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark((std::string("BM_BigCacheOnUiThread_") + BigFileName(file)).c_str(),
                                 BM_BigCacheOnUiThread, file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
  }
  benchmark::RegisterBenchmark("BM_BigDayStretch", BM_BigDayStretch)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(2);
  return RunBenchmarks(argc, argv, [](const RatioReporter&) {
    for (const auto& [name, longest] : Longest()) {
      std::printf(
          "UI thread's longest stretch, %s / 16 ms frame: %.2f (%.1f ms; of its own processor time at most %.1f ms)\n",
          name.c_str(), longest.wall / RatioReporter::kFrameBudgetSeconds, longest.wall * 1000, longest.cpu * 1000);
    }
    // Against the anchors of the same run: the write or the read done on
    // the UI thread, as before, and the lists read on a worker.
    const auto ratio = [](const char* what, const std::string& measured, const std::string& anchor) {
      const auto m = Longest().find(measured), a = Longest().find(anchor);
      if (m == Longest().end() || a == Longest().end() || a->second.wall <= 0) return;
      std::printf("%s: %.3f (%.1f ms against %.1f ms)\n", what, m->second.wall / a->second.wall, m->second.wall * 1000,
                  a->second.wall * 1000);
    };
    for (Page page : {Page::kWatch, Page::kMonitor, Page::kRisk, Page::kStock}) {
      const std::string what = std::string("slow disk (1.5 s fsync), ") + PageName(page) +
                               ": UI thread's longest stretch / the write on the UI thread";
      ratio(what.c_str(), std::string("BM_SlowDiskStretch_") + PageName(page), "BM_SlowDiskOnUiThread");
      const std::string own = std::string("slow disk (1.5 s fsync), ") + PageName(page) +
                              ": UI thread's longest stretch / the same on the disk as it is";
      ratio(own.c_str(), std::string("BM_SlowDiskStretch_") + PageName(page),
            std::string("BM_FastDiskStretch_") + PageName(page));
    }
    for (BigFile file : {BigFile::kSelf, BigFile::kAlerts, BigFile::kAttention, BigFile::kRisk}) {
      const std::string name = BigFileName(file);
      ratio(("60 MB " + name + ": UI thread's longest stretch / the read on the UI thread").c_str(),
            "BM_BigCacheStretch_" + name, "BM_BigCacheOnUiThread_" + name);
      ratio(("60 MB " + name + ": UI thread's longest stretch / a list's 200,000-row cache read on a worker").c_str(),
            "BM_BigCacheStretch_" + name, "BM_StartStretch_200000");
    }
  });
}
