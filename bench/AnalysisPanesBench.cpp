// What the analysis panes cost.
//
//   FinancePaint:         one repaint of the finance pane at its size in a
//                         1920 x 1080 stock view, four quarters of full
//                         scores shown; anchored by FinanceFill, a
//                         FillSolidRect of the same area on a canvas.
//   FinanceBarsPenPerLine: the eight bars of that pane drawn as they were
//                         first drawn: a pen made, selected, one line drawn
//                         and the pen deleted for every line of every bar.
//   FinanceBarsRuns:      the same bars as the pane draws them now: every
//                         run of lines of one colour filled at once (the same
//                         pixels).
//   StockViewIdle/<code>: the process's CPU seconds while the whole stock
//                         view (chart and every pane, against the stand-in
//                         on loopback) runs its message loop for six
//                         seconds of real time with 600000 or 000001 open (six:
//                         every pane's five-second request falls in it);
//                         counters:
//                         requests a second the view sends and request
//                         threads it starts a minute.
//   BareLoopIdle:         the anchor: a bare message loop for the same time
//                         with as many timers at the same periods as the
//                         view's panes run.
//
// After the runs: the finance paint over its fill, the per-line pens over
// the runs, and the idle view's CPU over the bare loop's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDataFolder.h"
#include "bench/ChartBenchScreen.h"
#include "bench/RatioReporter.h"
#include "chart/view/KivDesk_Wnd_KLine.h"
#include "chart/view/StockViewLayout.h"
#include "data/MapTableEntryLists.h"
#include "data/MapTables.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "panes/analysis/KIVDesk_FinaAnly.h"
#include "panes/maker/QuotePaneMaker.h"
#include "panes/model/AnalysisRules.h"
#include "panes/quote/KivDesk_StockInfo_Market.h"
#include "platform/core/MessageLoop.h"
#include "platform/core/PaintBuffered.h"
#include "platform/gdi/Canvas.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace {

constexpr StockId kBenchShare = (1u << 24) | 600000;
constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kIdleSeconds = 6;  // covers the panes' five-second requests

// The finance pane's rectangle in a stock view filling a 1920 x 1080 screen.
CRect FinanceRect() {
  kiv::StockViewLayoutInput in;
  in.client = CRect(0, 0, kScreenW - 111, kScreenH - 60);
  in.tabHeight = 24;
  in.stock = kBenchShare;
  in.periodItem = 1;
  in.stockMode = 1;
  CRect r = kiv::LayOutStockView(in).children[kiv::StockViewSlot(StockViewPaneKind::kFinance)].rect;
  if (r.IsRectEmpty()) r = CRect(0, 0, 480, 260);
  return CRect(0, 0, r.Width(), r.Height());
}

// A finance reply of full scores for four quarters.
KivNetPack FullScores() {
  KivNetPack quarters;
  for (int32_t r = 0; r < 4; ++r) {
    quarters.SetInt32(20250331 + r * 300, 300000025, r);
    quarters.SetInt32(12000, 300000004, r);
    for (int k = 0; k < 4; ++k) {
      quarters.SetInt32(1000000, 300000131 + k, r);
      quarters.SetInt32(1000000, 300000045 + k, r);
    }
  }
  KivNetPack group;
  group.SetInt32(static_cast<int32_t>(kBenchShare), FIELD_STOCK_ID, 0);
  group.SetPack(quarters, 100010070, 0);
  KivNetPack reply;
  reply.SetPack(group, 100010072, 0);
  std::string bytes;
  reply.GetAllPackData(bytes);
  KivNetPack loaded;
  loaded.LoadFromString(bytes);
  return loaded;
}

void FinancePaint(benchmark::State& state) {
  ChartBenchScreen screen;
  BenchDataFolder data("analysispanes");
  const CRect size = FinanceRect();
  CWnd host;
  host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, size, nullptr, 0);
  kiv::QuotePaneServices services;
  auto pane = std::make_unique<CKIVDesk_FinaAnly>(services, 229, 228, 230);
  if (!pane->CreatePane("BlockFinaAnly", WS_CHILD | WS_VISIBLE, size, &host, 514)) {
    state.SkipWithError("no pane");
    return;
  }
  pane->SetStock(kBenchShare);
  KivNetPack reply = FullScores();
  pane->ReplyHandler()(reply, DT_FINANCE, 0);
  kiv::PumpPendingMessages();
  for (auto _ : state) {
    pane->Invalidate(FALSE);
    pane->UpdateWindow();
  }
  pane->DestroyWindow();
  host.DestroyWindow();
}

// A benchmark of drawing on a canvas of the finance pane's size: draw(dc,
// size) on the memory canvas, then the canvas copied to a window, per
// iteration.
template <class Draw>
void OnFinanceCanvas(benchmark::State& state, Draw draw) {
  ChartBenchScreen screen;
  const CRect size = FinanceRect();
  CWnd host;
  host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, size, nullptr, 0);
  CClientDC dc(&host);
  kiv::gdi::MemoryCanvas canvas(dc, size.Width(), size.Height());
  for (auto _ : state) {
    draw(canvas.Dc(), size);
    canvas.CopyTo(dc);
  }
  host.DestroyWindow();
}

void FinanceFill(benchmark::State& state) {
  OnFinanceCanvas(state, [](CDC& dc, const CRect& size) { dc.FillSolidRect(&size, 0x000000); });
}

// Eight full bars in the pane's slots, bottom to top, as the pane lays them.
template <class DrawLine>
void EightBars(const CRect& size, DrawLine draw) {
  const int cl = 9, cr = size.Width() - 9, ct = 60, cb = ct + (size.Height() - 5 - ct) * 4 / 5;
  const double f1 = 3.0 * (cr - cl) / 110, f2 = (cr - cl) / 5.0;
  const int span = (cb - 1) - (ct + 13 + 3);
  for (int slot = 0; slot < 8; ++slot) {
    const int g = slot / 2;
    const int x0 = cl + static_cast<int>(f1 + g * (f2 + 2 * f1)), x1 = static_cast<int>(x0 + f2);
    const int half = static_cast<int>(f2 / 2);
    const int left = slot % 2 ? x0 + half : x0, right = slot % 2 ? x1 : x1 - half;
    const kiv::FinanceScoreStyle& style = kiv::kFinanceScoreStyles[g];
    draw(left, right, cb, cb - 1 - span - 1, span, style.colour, style.gradientEnd);
  }
}

void FinanceBarsPenPerLine(benchmark::State& state) {
  OnFinanceCanvas(state, [](CDC& dc, const CRect& size) {
    EightBars(size, [&](int left, int right, int cb, int yt, int span, COLORREF c1, COLORREF c2) {
      for (int y = cb - 1; y >= yt; --y) {
        CPen pen(PS_SOLID, 1, kiv::GradientColour(c1, c2, (cb - 1) - y, span));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(left, y);
        dc.LineTo(right, y);
        dc.SelectObject(old);
      }
    });
  });
}

void FinanceBarsRuns(benchmark::State& state) {
  OnFinanceCanvas(state, [](CDC& dc, const CRect& size) {
    EightBars(size, [&](int left, int right, int cb, int yt, int span, COLORREF c1, COLORREF c2) {
      int runStart = cb - 1;
      COLORREF runColour = kiv::GradientColour(c1, c2, 0, span);
      for (int y = cb - 1; y >= yt; --y) {
        const COLORREF colour = kiv::GradientColour(c1, c2, (cb - 1) - y, span);
        if (colour != runColour) {
          dc.FillSolidRect(left, y + 1, right - left, runStart - y, runColour);
          runStart = y;
          runColour = colour;
        }
      }
      dc.FillSolidRect(left, yt, right - left, runStart - yt + 1, runColour);
    });
  });
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

// Runs the message loop for the idle time; the CPU seconds it took.
double IdleFor(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const double cpu = ProcessCpuSeconds();
  while (std::chrono::steady_clock::now() < end) kiv::PumpMessage();
  return ProcessCpuSeconds() - cpu;
}

class ViewPanes : public StockViewPaneMaker {
 public:
  explicit ViewPanes(const kiv::QuotePaneServices& services) : maker_(services) {}
  std::unique_ptr<StockViewPane> MakePane(StockViewPaneKind kind,
                                          const UINT (&bitmaps)[kStockViewBitmapCount]) override {
    return maker_.MakePane(kind, bitmaps);
  }
  std::unique_ptr<StockViewIndustryList> MakeIndustryList() override { return nullptr; }

 private:
  kiv::QuotePaneMaker maker_;
};

void StockViewIdle(benchmark::State& state, StockId opened) {
  ChartBenchScreen screen;
  BenchDataFolder data("analysisidle");
  kiv::standin::StandinOptions options;
  options.fixedNowUtc = kiv::standin::BeijingTime(2026, 3, 19, 14, 5, 0);
  kiv::standin::StandinServer server(options);
  if (!server.Start()) {
    state.SkipWithError("no stand-in");
    return;
  }
  CNetService net{NetTimings::Fast()};
  net.AddServer("127.0.0.1", server.MarketPort(), "bench");
  server.WaitForConnections(1);
  KivMapTick ticks;
  KivTradeinfo trades;
  KivMapShortFairy books;
  KivMapMarket markets;
  KivNefFlow flows;
  kiv::QuotePaneServices services;
  services.net = &net;
  services.ticks = &ticks;
  services.trades = &trades;
  services.books = &books;
  services.markets = &markets;
  services.netFlows = &flows;
  ViewPanes maker(services);
  CWnd desk;
  desk.CreateEx(0, nullptr, "desk", WS_POPUP | WS_VISIBLE, CRect(0, 0, kScreenW, kScreenH - 60), nullptr, 0);
  kiv::StockViewServices viewServices;
  viewServices.chart = kiv::ChartServices{&net, nullptr, nullptr};
  viewServices.panes = &maker;
  auto view = std::make_unique<CKivDesk_Wnd_KLine>(std::vector<UINT>{165, 163, 164, 182, 181, 229, 228, 230, 215, 214},
                                                   viewServices);
  view->CreatePage("CKivDesk_Wnd_KLine", WS_CHILD | WS_VISIBLE, CRect(0, 0, kScreenW - 111, kScreenH - 60), &desk, 162);
  StockId stock = opened;
  view->SetStock(&stock);
  auto* block = dynamic_cast<CKivDesk_StockInfo_Market*>(view->Pane(StockViewPaneKind::kIndexQuote));
  kiv::PumpUntil([&] { return server.RequestCount() > 5; }, 10000);
  IdleFor(1);  // the first replies and paints
  for (auto _ : state) {
    const uint64_t requests = server.RequestCount();
    // The index quote block is the one pane that asks from a thread of its
    // own (one a second while shown).
    const int threads = block ? block->WorkersStarted() : 0;
    const double cpu = IdleFor(kIdleSeconds);
    state.SetIterationTime(cpu);
    state.counters["requests_per_s"] = double(server.RequestCount() - requests) / kIdleSeconds;
    state.counters["request_threads_per_min"] =
        double((block ? block->WorkersStarted() : 0) - threads) * 60.0 / kIdleSeconds;
  }
  net.Shutdown();
  view->DestroyWindow();
  desk.DestroyWindow();
  server.Stop();
}

void BareLoopIdle(benchmark::State& state) {
  ChartBenchScreen screen;
  CWnd window;
  window.CreateEx(0, nullptr, "bare", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
  // The panes' periodic timers: repaints at 200 ms and 1 s, requests at
  // 1 s, 3 s and 5 s (order book, trades, ticks, strip, finance, money
  // flow twice, commentary, short signals twice).
  const UINT periods[] = {200, 1000, 1000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 3000};
  for (UINT i = 0; i < sizeof periods / sizeof periods[0]; ++i) window.SetTimer(i + 1, periods[i]);
  for (auto _ : state) state.SetIterationTime(IdleFor(kIdleSeconds));
  window.DestroyWindow();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("FinancePaint", FinancePaint)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FinanceFill", FinanceFill)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FinanceBarsPenPerLine", FinanceBarsPenPerLine)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("FinanceBarsRuns", FinanceBarsRuns)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("StockViewIdle/600000", StockViewIdle, kBenchShare)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StockViewIdle/000001", StockViewIdle, (1u << 24) | 1)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BareLoopIdle", BareLoopIdle)
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("ratio finance paint / fill of its area", "FinancePaint", "FinanceFill");
    reporter.PrintRatio("ratio finance bars, a pen per line / runs of one colour", "FinanceBarsPenPerLine",
                        "FinanceBarsRuns");
    reporter.PrintRatio("ratio idle CPU, 600000's stock view with every pane / bare loop with its timers",
                        "StockViewIdle/600000", "BareLoopIdle");
    reporter.PrintRatio("ratio idle CPU, 000001's stock view with every pane / bare loop with its timers",
                        "StockViewIdle/000001", "BareLoopIdle");
  });
}
