// What the quote panes' paints cost, at the sizes they take in a 1920 x
// 1080 stock view, each against a window of the same size whose paint only
// copies its kept back buffer to the screen (the least any paint costs).
//
//   TickMouseMove:  the tick chart's paint after a mouse move over a full
//                   day of 242 minutes: the kept base layer copied, the
//                   tags drawn over it.
//   TickFullPaint:  the same paint when the record changed, so that the
//                   base layer (grid, axes, lines, bars) is drawn anew: how
//                   every mouse move painted before the base layer was kept.
//   BookPaint, TradesPaint, StripPaint: one repaint of the order book, the
//                   trade list and the quote strip from their stored records.
//   FiftyPollWorker/<ms>: the UI thread's time in one request-timer expiry
//                   of an option's order book whose text the stand-in
//                   answers <ms> late: the fetch starts on a worker and the
//                   expiry returns (the fetch's end and the repaint are left
//                   out of the timing).
//   FiftyPollBlocking/<ms>: the reference: the same text fetched and
//                   decoded on the calling thread, as a blocking loader
//                   would stall the UI thread for it.
//
// After the runs, each paint's time over its anchor's is printed, the
// tick chart's mouse-move paint over its full paint, and at each latency
// how many times longer the blocking GET holds the calling thread than the
// worker's start does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/ChartBenchScreen.h"
#include "bench/RatioReporter.h"
#include "data/HttpClient.h"
#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "panes/common/PaneIds.h"
#include "panes/model/QuoteDecoders.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/quote/KivDesk_BS20.h"
#include "panes/quote/KivDesk_StockInfo.h"
#include "platform/core/MessageLoop.h"
#include "platform/core/PaintBuffered.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/StandinServer.h"

namespace {

constexpr StockId kBenchStock = (1u << 24) | 600000;

// A window that paints nothing but its kept back buffer.
class BlitOnlyWindow : public CWnd {
 protected:
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    kiv::PaintBuffered(this, canvas_, [](CDC&, const CRect&) {});
  }

 private:
  kiv::gdi::KeptCanvas canvas_;
};

kiv::TickBlock BenchTicks(int shift) {
  kiv::TickBlock block;
  block.head.stock = kBenchStock;
  std::strcpy(block.head.name, "鹏帆银行");
  block.head.previousClose = 100000;
  int64_t volume = 0;
  for (int i = 0; i < 242; ++i) {
    volume += 1000 + (i * 37 + shift) % 900;
    block.entries.push_back({100000 + ((i * 53 + shift) % 4000) - 2000, static_cast<int32_t>(volume), 100000, 0});
  }
  block.head.count = 242;
  return block;
}

struct PaneScene {
  ChartBenchScreen screen;
  BenchDataFolder data{"quotepanes"};
  KivMapTick ticks;
  KivTradeinfo trades;
  KivMapShortFairy books;
  kiv::QuotePaneServices services;
  CWnd host;
  std::unique_ptr<CWnd> pane;
  bool ok = false;

  PaneScene() {
    ticks.Load(MapTablePath(kTickFile), kTickMapping);
    trades.Load(MapTablePath(kTradeinfoFile), kTradeinfoMapping);
    books.Load(MapTablePath(kShortFairyFile), kShortFairyMapping);
    services.ticks = &ticks;
    services.trades = &trades;
    services.books = &books;
    PutTicks(0);
    kiv::TradeBlock block;
    block.head.stock = kBenchStock;
    for (int i = 0; i < 20; ++i)
      block.entries.push_back({static_cast<int16_t>(200 + i / 4), 0, 100000 + i, 300 + i, 99990, 100010});
    block.head.count = 20;
    const std::vector<unsigned char> bytes = block.Bytes();
    trades.Put(bytes.data(), bytes.size());
    BS5TableRecord book{};
    book.key = book.record.stock = kBenchStock;
    std::strcpy(book.record.name, "鹏帆银行");
    book.record.preClose = 100000;
    book.record.last = book.record.open = book.record.high = book.record.low = 101000;
    book.record.volume = 2000000;
    book.record.amount = 5000000;
    book.record.circulating = 2930000;
    for (int i = 0; i < 5; ++i) book.record.levels[i] = {100900 - 100 * i, 300 + i, 101000 + 100 * i, 200 + i};
    books.Put(book);
  }
  ~PaneScene() {
    if (pane) pane->DestroyWindow();
    pane.reset();
    host.DestroyWindow();
  }
  void PutTicks(int shift) {
    const std::vector<unsigned char> bytes = BenchTicks(shift).Bytes();
    ticks.Put(bytes.data(), bytes.size());
  }
  template <class P, class... Args>
  P* Open(int width, int height, Args... args) {
    host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
    auto made = std::make_unique<P>(services, args...);
    ok = made->CreatePane("pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 100) != FALSE;
    P* p = made.get();
    pane = std::move(made);
    if (ok) {
      p->ShowWindow(SW_SHOW);
      p->SetStock(kBenchStock);
      kiv::PumpPendingMessages();
    }
    return p;
  }
};

void Repaint(CWnd& wnd) {
  wnd.Invalidate(FALSE);
  wnd.UpdateWindow();
}

void TickMouseMove(benchmark::State& state) {
  PaneScene scene;
  auto* tick = scene.Open<CKIVDesk_Tick>(1500, 700, TRUE);
  if (!scene.ok) return state.SkipWithError("no pane");
  int step = 0;
  for (auto _ : state) {
    ++step;
    tick->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100 + step % 1200, 100 + step % 300));
    tick->UpdateWindow();
  }
}

void TickFullPaint(benchmark::State& state) {
  PaneScene scene;
  auto* tick = scene.Open<CKIVDesk_Tick>(1500, 700, TRUE);
  if (!scene.ok) return state.SkipWithError("no pane");
  int step = 0;
  for (auto _ : state) {
    ++step;
    scene.PutTicks(step);
    tick->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100 + step % 1200, 100 + step % 300));
    tick->UpdateWindow();
  }
}

template <class P>
void PanePaint(benchmark::State& state, int width, int height) {
  PaneScene scene;
  P* pane = scene.Open<P>(width, height);
  if (!scene.ok) return state.SkipWithError("no pane");
  if constexpr (std::is_same_v<P, CKIVBS5>) {
    // The book paints what a reply published; here, the stored record.
    BS5TableRecord stored{};
    stored.key = kBenchStock;
    scene.books.Find(stored);
    pane->StoreSnapshot(stored.record);
  }
  for (auto _ : state) Repaint(*pane);
}

void BlitOnly(benchmark::State& state, int width, int height) {
  ChartBenchScreen screen;
  CWnd host;
  host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0);
  BlitOnlyWindow window;
  window.Create(nullptr, "blit", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 100);
  kiv::PumpPendingMessages();
  for (auto _ : state) Repaint(window);
  window.DestroyWindow();
  host.DestroyWindow();
}

// The stand-in on loopback, its option texts answered late.
struct FiftyServer {
  kiv::standin::StandinServer server{[] {
    kiv::standin::StandinOptions options;
    options.fixedNowUtc = kiv::standin::BeijingTime(2026, 3, 19, 14, 5, 0);
    return options;
  }()};
  bool ok = false;
  explicit FiftyServer(int latencyMs) {
    ok = server.Start();
    if (ok) server.Http().DelayEndpoint("/data&8194&", std::chrono::milliseconds(latencyMs));
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server.HttpPort()); }
};

constexpr StockId kBenchOption = (50u << 24) | 1;

void WaitForFetch(CKIVBS5& book) {
  for (int i = 0; i < 20000 && book.IsFetching(); ++i) {
    kiv::PumpPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  book.Invalidate(FALSE);
  book.UpdateWindow();  // the paint re-enables the pending-gated timer
}

void FiftyPollWorker(benchmark::State& state, int latencyMs) {
  FiftyServer fifty(latencyMs);
  PaneScene scene;
  const std::string host = fifty.Host();
  scene.services.optionHost = [host] { return host; };
  auto* book = scene.Open<CKIVBS5>(270, 260);
  if (!fifty.ok || !scene.ok) return state.SkipWithError("no stand-in or no pane");
  book->SetStock(kBenchOption);
  WaitForFetch(*book);
  for (auto _ : state) {
    book->SendMessage(WM_TIMER, kiv::kBookRequestTimer, 0);
    state.PauseTiming();
    WaitForFetch(*book);
    state.ResumeTiming();
  }
  BS5Record shown{};
  if (!book->CopySnapshot(shown) || shown.stock != kBenchOption) state.SkipWithError("the option's book never came");
}

void FiftyPollBlocking(benchmark::State& state, int latencyMs) {
  FiftyServer fifty(latencyMs);
  if (!fifty.ok) return state.SkipWithError("no stand-in");
  const std::string url = "http://" + fifty.Host() + "/data&8194&" + std::to_string(10000001) + "&";
  for (auto _ : state) {
    std::string body;
    DWORD error = 0;
    BS5Record record;
    if (!HttpGet(url, body, error) || !kiv::ParseBookJson(body, record)) state.SkipWithError("no text");
  }
}

}  // namespace

int main(int argc, char** argv) {
  struct Sized {
    const char* name;
    void (*paint)(benchmark::State&, int, int);
    int width, height;
  };
  const Sized panes[] = {{"BookPaint", PanePaint<CKIVBS5>, 270, 260},
                         {"TradesPaint", PanePaint<CKivDesk_BS20>, 270, 520},
                         {"StripPaint", PanePaint<CKivDesk_StockInfo>, 1500, 60}};
  benchmark::RegisterBenchmark("TickMouseMove", TickMouseMove)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("TickFullPaint", TickFullPaint)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("TickBlit", BlitOnly, 1500, 700)->Unit(benchmark::kMicrosecond);
  for (const Sized& p : panes) {
    benchmark::RegisterBenchmark(p.name, p.paint, p.width, p.height)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string(p.name) + "Blit").c_str(), BlitOnly, p.width, p.height)
        ->Unit(benchmark::kMicrosecond);
  }
  const int latencies[] = {200, 2000};
  for (int ms : latencies) {
    benchmark::RegisterBenchmark(("FiftyPollWorker/" + std::to_string(ms)).c_str(), FiftyPollWorker, ms)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("FiftyPollBlocking/" + std::to_string(ms)).c_str(), FiftyPollBlocking, ms)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(3);
  }
  return RunBenchmarks(argc, argv, [&](const RatioReporter& reporter) {
    for (int ms : latencies) {
      const std::string what =
          "ratio UI thread per option book poll, blocking GET / worker, " + std::to_string(ms) + " ms latency";
      reporter.PrintRatio(what.c_str(), "FiftyPollBlocking/" + std::to_string(ms),
                          "FiftyPollWorker/" + std::to_string(ms));
    }
    reporter.PrintRatio("ratio tick mouse-move paint / full paint", "TickMouseMove", "TickFullPaint");
    reporter.PrintRatio("ratio tick mouse-move paint / back buffer copy", "TickMouseMove", "TickBlit");
    for (const Sized& p : panes) {
      const std::string what = std::string("ratio ") + p.name + " / back buffer copy";
      reporter.PrintRatio(what.c_str(), p.name, std::string(p.name) + "Blit");
    }
  });
}
