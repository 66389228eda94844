// What the robot page costs where it does the most work.
//
//   CurvePaint:   one repaint of the return chart (900 x 480) over a curve
//                 of 5,000 days: scale, grid, labels, the three series'
//                 polylines and the legend, through the program's DC.
//   CurveCairo:   the anchor: the same three polylines of 5,000 points drawn
//                 straight on a cairo image surface of the same size.
//   TradesReply:  the page's handling of a 10,000-row trades reply (20000015):
//                 decoded, the three trade lists filled, both small panels
//                 given their rows.
//   TradesDecode: the anchor: decoding the same reply alone.
//
// After the runs it prints the chart's paint over the cairo lines and over
// the 16 ms frame, and the reply's handling over its decoding.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "advisory/model/RobotReplyDecode.h"
#include "advisory/robots/KivDesk_Kline_robot.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"
#include "advisory/robots/RobotIds.h"
#include "bench/BenchDataFolder.h"
#include "bench/ChartBenchScreen.h"
#include "bench/RatioReporter.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"

namespace {

constexpr int kCurveWidth = 900;
constexpr int kCurveHeight = 480;
constexpr int kCurveDays = 5000;
constexpr int kTradeRows = 10000;

// Three wandering levels, one row a day.
KivNetPack CurveReply() {
  KivNetPack rows;
  double market = 3000, robot = 1, fund = 1;
  for (int32_t r = 0; r < kCurveDays; ++r) {
    market *= 1.0 + ((r * 7919) % 201 - 100) / 10000.0;
    robot *= 1.0 + ((r * 104729) % 201 - 98) / 10000.0;
    fund *= 1.0 + ((r * 1299709) % 201 - 99) / 20000.0;
    rows.SetInt64(1167634800LL + r * 86400LL, 400000001, r);
    rows.SetInt32(static_cast<int32_t>(market * 10000), 300000116, r);
    rows.SetInt32(static_cast<int32_t>(robot * 1000000), 300000117, r);
    rows.SetInt32(static_cast<int32_t>(fund * 1000000), 300000118, r);
  }
  KivNetPack reply;
  reply.SetPack(rows, 100010043, 0);
  return reply;
}

KivNetPack TradesReplyOf(int count) {
  KivNetPack rows;
  for (int32_t r = 0; r < count; ++r) {
    rows.SetInt32(static_cast<int32_t>((1u << 24) | (600000 + static_cast<uint32_t>(r % 400))), FIELD_STOCK_ID, r);
    char name[16] = "鹏帆银行";  // NUL-padded to the field's 16 bytes
    rows.SetText(name, 16, FIELD_STOCK_NAME, r);
    rows.SetInt32(1200000000 + r * 3600, 300000075, r);
    rows.SetInt32(100000 + r % 5000, 300000003, r);
    rows.SetInt32(r % 7 ? 1200100000 + r * 3600 : 0, 300000076, r);
    rows.SetInt32(110000 + r % 7000, 300000009, r);
    rows.SetInt32((r % 90 - 30) * 100, 300000077, r);
    rows.SetInt32(-(r % 1000), 300000080, r);
    rows.SetInt32(100 * (r % 50 + 1), 300000081, r);
  }
  KivNetPack reply;
  reply.SetPack(rows, 100010026, 0);
  return reply;
}

// The return chart in a host window, holding a curve of kCurveDays.
struct CurveScene {
  ChartBenchScreen screen;
  BenchDataFolder data{"robotcurve"};
  CNetService net{NetTimings::Fast()};
  CWnd host;
  std::unique_ptr<CKivDesk_Kline_robot> curve;
  bool ok = false;

  CurveScene() {
    host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, kCurveWidth, kCurveHeight), nullptr, 0);
    curve = std::make_unique<CKivDesk_Kline_robot>(net);
    if (!curve->Create(nullptr, "robotindex", WS_CHILD | WS_VISIBLE, CRect(0, 0, kCurveWidth, kCurveHeight), &host,
                       kiv::robots::kIdcRobotCurve)) {
      return;
    }
    KivNetPack reply = CurveReply();
    const uint32_t type = DT_ROBOT_CURVE, extra = 0;
    curve->OnPacket(reply, type, extra);
    kiv::PumpPendingMessages();
    ok = curve->RowCount() == static_cast<size_t>(kCurveDays);
  }
  ~CurveScene() {
    if (curve && curve->m_hWnd) curve->DestroyWindow();
    curve.reset();
    host.DestroyWindow();
  }
};

void CurvePaint(benchmark::State& state) {
  CurveScene scene;
  if (!scene.ok) return state.SkipWithError("no curve");
  for (auto _ : state) {
    scene.curve->Invalidate(FALSE);
    scene.curve->UpdateWindow();
  }
}

void CurveCairo(benchmark::State& state) {
  std::vector<std::array<double, 3>> levels;
  {
    KivNetPack reply = CurveReply();
    std::vector<kiv::robots::RobotCurvePoint> points;
    kiv::robots::DecodeRobotCurve(reply, points);
    for (const auto& p : points) levels.push_back({double(p.fund), double(p.market), double(p.robot)});
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCurveWidth, kCurveHeight);
  const double w = kCurveWidth * 0.9 / (kCurveDays + 2);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    for (int s = 0; s < 3; ++s) {
      cairo_set_source_rgb(cr, s / 3.0, 1.0 - s / 3.0, 0.5);
      const double base = levels[0][s];
      for (size_t i = 0; i < levels.size(); ++i) {
        const double y = kCurveHeight - (levels[i][s] / base) * kCurveHeight / 4;
        const double x = kCurveWidth / 10 + i * w;
        if (i == 0) {
          cairo_move_to(cr, x + 0.5, y + 0.5);
        } else {
          cairo_line_to(cr, x + 0.5, y + 0.5);
        }
      }
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
}

// The page with every child, as the program makes it.
struct PageScene {
  ChartBenchScreen screen;
  BenchDataFolder data{"robotpage"};
  CNetService net{NetTimings::Fast()};
  CWnd host;
  std::unique_ptr<CKivDesk_Wnd_Robot> page;
  bool ok = false;

  PageScene() {
    host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 700), nullptr, 0);
    page = std::make_unique<CKivDesk_Wnd_Robot>(std::vector<UINT>{165, 163, 164, 215, 214, 182, 181}, net);
    ok = page->CreatePage("CKivDesk_Wnd_Robot", WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 700), &host, kIdcRobotPage) &&
         page->TradeList(2) && page->FallPanel() && page->RisePanel();
    kiv::PumpPendingMessages();
  }
  ~PageScene() {
    if (page && page->m_hWnd) page->DestroyWindow();
    page.reset();
    host.DestroyWindow();
  }
};

void TradesReply(benchmark::State& state) {
  PageScene scene;
  if (!scene.ok) return state.SkipWithError("no page");
  const KivNetPack reply = TradesReplyOf(kTradeRows);
  const uint32_t type = DT_ROBOT_TRADES, extra = 0;
  for (auto _ : state) {
    KivNetPack copy(reply);
    scene.page->OnPacket(copy, type, extra);
  }
  kiv::PumpPendingMessages();
  if (scene.page->TradeList(2)->GetRowCount() != kTradeRows) state.SkipWithError("rows not filled");
}

void TradesDecode(benchmark::State& state) {
  const KivNetPack reply = TradesReplyOf(kTradeRows);
  for (auto _ : state) {
    KivNetPack copy(reply);
    std::vector<kiv::robots::RobotTradeRow> rows;
    kiv::robots::DecodeRobotTrades(copy, rows);
    benchmark::DoNotOptimize(rows.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("CurvePaint", CurvePaint)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("CurveCairo", CurveCairo)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("TradesReply", TradesReply)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("TradesDecode", TradesDecode)->Unit(benchmark::kMicrosecond);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("ratio robot curve paint, 5000 days / three cairo polylines", "CurvePaint", "CurveCairo");
    reporter.PrintBudget("robot curve paint, 5000 days", "CurvePaint");
    reporter.PrintRatio("ratio 10000-row trades reply handled / decoded", "TradesReply", "TradesDecode");
  });
}
