// What the market-risk page's full redraw costs: eight index cells at
// 1366 x 768 (the page as the maximised window shows it), each with its
// border, title, twelve labels and values, three legend amounts, a disc of
// six chords and three polygons, its ring and three share labels.
//
//   Redraw:  CKivDesk_Wnd_MarkRisk's whole picture drawn again, as a paint
//            after a reply does.
//   Anchor:  the same texts, chords, polygons and arcs drawn straight with
//            cairo and pango on an image surface of the same size.
//
// After the runs the ratio of the two is printed, and the redraw against
// the 16 ms frame.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CairoTextCanvas.h"
#include "bench/RatioReporter.h"
#include "lists/model/MarketRiskCell.h"
#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/core/MessageLoop.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"

namespace {

constexpr int kWidth = 1366;
constexpr int kHeight = 768;

// Eight cells as the stand-in sends them: levels, changes of both signs,
// amounts in 亿, flows that split the amount.
KivNetPack RiskReply() {
  KivNetPack group;
  for (int r = 0; r < 8; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(1 + r, 1)), FIELD_STOCK_ID, r);
    char name[16] = {};
    std::snprintf(name, sizeof name, "%s", r % 2 ? "深证成指" : "上证指数");
    group.SetText(name, sizeof name, FIELD_STOCK_NAME, r);
    group.SetInt32(32000000 + r * 1234567, FIELD_LAST_PRICE, r);
    group.SetInt32((r % 3 - 1) * 12345, FIELD_CHANGE_PCT4, r);
    group.SetInt64(30000000000LL + r, FIELD_RISK_VOLUME, r);
    group.SetInt64(400000000000LL + r, FIELD_RISK_AMOUNT, r);
    group.SetInt64(90000000000LL + r * 1000000000LL, FIELD_RISK_INFLOW, r);
    group.SetInt64(110000000000LL - r * 1000000000LL, FIELD_RISK_OUTFLOW, r);
    group.SetInt32(1 + r % 4, FIELD_RISK_SIGNAL, r);
  }
  KivNetPack reply;
  reply.SetPack(group, GROUP_MARKET_RISK, 0);
  return reply;
}

// The page on a headless screen of 1366 x 768, holding eight cells.
struct RiskScene {
  RiskScene() {
    kiv::ResetWindowSystemForTesting();
    kiv::res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), kWidth, kHeight);
    kiv::ListServices services;
    services.dataFolder = (std::filesystem::temp_directory_path() / "kiv-bench-marketrisk").string();
    std::filesystem::create_directories(services.dataFolder);
    page = std::make_unique<CKivDesk_Wnd_MarkRisk>(services);
    parent.CreateEx(0, "RiskBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    page->CreatePage("CKivDesk_Wnd_MarkRisk", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 240);
    KivNetPack reply = RiskReply();
    const uint32_t type = DT_MARKET_RISK;
    const uint32_t extra = 0;
    page->OnPacket(reply, type, extra);
  }
  ~RiskScene() {
    page->DestroyWindow();
    page.reset();
    parent.DestroyWindow();
    kiv::ResetWindowSystemForTesting();
  }
  CWnd parent;
  std::unique_ptr<CKivDesk_Wnd_MarkRisk> page;
};

void BM_RiskPageRedraw(benchmark::State& state) {
  RiskScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.page->RedrawNow());
}

void SetColour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// The anchor: per cell the same 25 texts, the border, six chords, three
// polygons and the ring, drawn straight.
void BM_RiskCellsWithCairoAndPango(benchmark::State& state) {
  const std::vector<std::string> texts = {
      u8"上证指数",     u8"系统风险:", u8"现指:",     u8"涨跌幅:", u8"成交量:",     u8"成交额:",
      u8"净流入:",      u8"预多",      "3200.00",     "1.23%",     u8"300.00 亿股", u8"4000.00 亿元",
      "-5.00%",         u8"大单流入:", u8"大单流出:", u8"其他:",   u8"900.00 亿元", u8"1100.00 亿元",
      u8"2000.00 亿元", "22.5%",       "27.5%",       "50.0%"};
  const CairoTextCanvas canvas(kWidth, kHeight, "AR PL UMing CN 13px");
  cairo_t* cr = canvas.Cr();
  PangoLayout* layout = canvas.Layout();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  const double cellW = kWidth / 4.0, cellH = kHeight / 2.0;
  for (auto _ : state) {
    SetColour(cr, kiv::kRiskBackground);
    cairo_paint(cr);
    for (int i = 0; i < 8; ++i) {
      const double x = (i % 4) * cellW, y = (i / 4) * cellH;
      SetColour(cr, kiv::kRiskBorder);
      cairo_rectangle(cr, x + 0.5, y + 0.5, cellW, cellH);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      for (size_t t = 0; t < texts.size(); ++t) {
        SetColour(cr, kiv::kRiskText);
        pango_layout_set_text(layout, texts[t].data(), static_cast<int>(texts[t].size()));
        cairo_move_to(cr, x + 20 + (t % 2) * 70, y + 20 + (t / 2) * 25);
        pango_cairo_show_layout(cr, layout);
      }
      const double cx = x + cellW * 0.65, cy = y + cellH * 0.7, r = 60;
      const double cuts[4] = {0, 1.4, 3.1, 6.2832};
      const COLORREF colours[3] = {kiv::kRiskInflow, kiv::kRiskOutflow, kiv::kRiskOther};
      for (int s = 0; s < 3; ++s) {
        SetColour(cr, colours[s]);
        const double mid = (cuts[s] + cuts[s + 1]) / 2;
        for (const double* span : {&cuts[s], &mid}) {
          const double a = span[0], b = span == &mid ? cuts[s + 1] : mid;
          cairo_new_path(cr);
          cairo_arc(cr, cx, cy, r, a, b);
          cairo_close_path(cr);
          cairo_fill_preserve(cr);
          cairo_stroke(cr);
        }
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(cuts[s]), cy + r * std::sin(cuts[s]));
        cairo_line_to(cr, cx + r * std::cos(mid), cy + r * std::sin(mid));
        cairo_line_to(cr, cx + r * std::cos(cuts[s + 1]), cy + r * std::sin(cuts[s + 1]));
        cairo_close_path(cr);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
      }
      SetColour(cr, kiv::kRiskOther);
      cairo_set_line_width(cr, 2);
      cairo_new_path(cr);
      cairo_arc(cr, cx, cy, r + 1, 0, 6.2832);
      cairo_stroke(cr);
    }
    canvas.Finish();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_RiskPageRedraw", BM_RiskPageRedraw)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RiskCellsWithCairoAndPango", BM_RiskCellsWithCairoAndPango)
      ->Unit(benchmark::kMillisecond);
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("ratio risk page redraw / the same shapes and texts with cairo and pango", "BM_RiskPageRedraw",
                        "BM_RiskCellsWithCairoAndPango");
    reporter.PrintBudget("risk page redraw, eight cells at 1366 x 768", "BM_RiskPageRedraw");
  });
}
