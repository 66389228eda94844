// What the lists' grid costs with the rise list's 21 columns, at ~640 rows
// (one market's list) and 5,000 (the whole market), every seventh value
// missing ("--"):
//
//   Fill:        the rows written into the grid as a fill writes them
//                (rows gone, count, every cell); anchor: a memcpy of the
//                same cells as 536-byte records.
//   Resort:      the grid sorting a float column again; a header click
//                sorting it the other way round. Anchor: std::stable_sort
//                of the column's keys.
//   Paint:       a full rebuild of the 1,366 x 768 picture with auto-fit
//                (widths measured once, then kept) and of the sorted grid;
//                anchor: the visible cells (background and text) drawn
//                straight with cairo and pango.
//
//   Value bars:  a full rebuild of the value page's finance ranking (11
//                columns, five of them score bars) at 1366 x 768; anchor:
//                the same bar rectangles (cell background, frame, fill)
//                filled straight with cairo.
//
// After the runs the ratios are printed, each paint against the 16 ms
// frame, and the memory a cell takes beside a 536-byte record.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/CairoTextCanvas.h"
#include "bench/RatioReporter.h"
#include "lists/grid/KivListCtrl.h"
#include "lists/value/KivDesk_List_Value.h"
#include "lists/value/ScoreBar.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"

namespace {

constexpr int kColumns = 21;
constexpr int kWidth = 1366;
constexpr int kHeight = 768;

// The headless screen of one benchmark: the window system reset, the
// terminal's resources and its fonts for a 1366 x 768 screen.
struct GridBenchScreen {
  GridBenchScreen() {
    kiv::ResetWindowSystemForTesting();
    kiv::res::UseDeskResources();
    InitUiFontsForScreen(UiTheme().Fonts(), kWidth, kHeight);
  }
  ~GridBenchScreen() { kiv::ResetWindowSystemForTesting(); }
};

// Rows as the rise list writes them: number, code, name, then 18 values.
std::vector<KivListCell> RiseCells(int rows) {
  std::vector<KivListCell> cells(static_cast<size_t>(rows) * kColumns);
  for (int r = 0; r < rows; ++r) {
    const StockId stock = MakeStockId(600000 + r, 1);
    KivListCell* row = &cells[static_cast<size_t>(r) * kColumns];
    row[0].SetInteger(r + 1);
    row[0].colour = 0x54FCFC;
    char code[16];
    std::snprintf(code, sizeof code, "%06d", 600000 + r);
    row[1].SetText(code);
    row[1].SetFormat("%s");
    row[2].SetText(r % 2 ? "鹏帆银行" : "桐岭酒业");
    row[2].SetFormat("%s");
    for (int c = 3; c < kColumns; ++c) {
      if ((r + c) % 7 == 0) {
        row[c].SetText("--");
        row[c].SetFormat("%s");
      } else {
        row[c].SetFloat(static_cast<float>(((r * 37 + c * 11) % 2001) - 1000) / 100.0f);
        row[c].SetFormat("%.2f");
        row[c].colour = row[c].Float() > 0 ? 0x0000E2 : 0x2BA631;
      }
      row[c].flags = 2;  // right-aligned
    }
    for (int c = 0; c < kColumns; ++c) row[c].stock = stock;
  }
  return cells;
}

class BenchGrid : public CKivListCtrl {
 public:
  ~BenchGrid() override { DestroyWindow(); }
};

// A grid of the whole screen with the rise list's columns and rows.
struct GridScene {
  explicit GridScene(int rows) : cells(RiseCells(rows)) {
    parent.CreateEx(0, "GridBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    grid.Create(nullptr, "Kiv_List_Rise", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 1);
    grid.SetFontIndirect(&UiTheme().lfNormal);
    grid.SetColumnCount(kColumns);
    const char* captions[kColumns] = {"",     "代码", "名称", "涨幅", "现价", "涨跌", "买价",
                                      "卖价", "总量", "现量", "涨速", "换手", "今开", "最高",
                                      "最低", "昨收", "市盈", "总额", "量比", "振幅", "均价"};
    for (int c = 0; c < kColumns; ++c) {
      KivListCell caption;
      caption.SetText(captions[c]);
      caption.SetFormat("%s");
      caption.colour = 0xFCFC54;
      grid.SetColumn(c, caption);
    }
    grid.SetFrozenColumnCount(3);
    Fill();
  }
  ~GridScene() {
    grid.DestroyWindow();
    parent.DestroyWindow();
  }
  void Fill() {
    const int rows = static_cast<int>(cells.size() / kColumns);
    KivListFill fill(&grid);
    fill.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) fill.SetRow(r, &cells[static_cast<size_t>(r) * kColumns], kColumns);
    fill.Resort();
  }
  GridBenchScreen screen;
  std::vector<KivListCell> cells;
  CWnd parent;
  BenchGrid grid;
};

void BM_GridFill(benchmark::State& state, int rows) {
  GridScene scene(rows);
  for (auto _ : state) scene.Fill();
}

void BM_CellRecordsCopied(benchmark::State& state, int rows) {
  const std::vector<KivListCell> cells = RiseCells(rows);
  std::vector<KivListCell> copy(cells.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), cells.data(), cells.size() * sizeof(KivListCell));
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_GridResort(benchmark::State& state, int rows) {
  GridScene scene(rows);
  scene.grid.SortByColumn(3);
  for (auto _ : state) scene.grid.Resort();
}

void BM_GridHeaderClickSort(benchmark::State& state, int rows) {
  GridScene scene(rows);
  scene.grid.RebuildNow();    // the header measured
  const int x = 3 * 60 + 30;  // the change column's middle
  const LPARAM at = MAKELPARAM(x, scene.grid.HeaderHeight() / 2);
  for (auto _ : state) {
    scene.grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    scene.grid.SendMessage(WM_LBUTTONUP, 0, at);
  }
}

void BM_KeysStableSorted(benchmark::State& state, int rows) {
  const std::vector<KivListCell> cells = RiseCells(rows);
  struct Key {
    float value;
    bool missing;
    int row;
  };
  std::vector<Key> keys;
  for (int r = 0; r < rows; ++r) {
    const KivListCell& cell = cells[static_cast<size_t>(r) * kColumns + 3];
    keys.push_back({cell.kind == KivListCell::kFloat ? cell.Float() : 0.0f, cell.kind != KivListCell::kFloat, r});
  }
  std::vector<Key> work;
  for (auto _ : state) {
    work = keys;
    std::stable_sort(work.begin(), work.end(), [](const Key& a, const Key& b) {
      if (a.missing) return false;
      return b.missing || a.value > b.value;
    });
    benchmark::DoNotOptimize(work.data());
  }
}

void BM_GridPaintAutoFit(benchmark::State& state, int rows) {
  GridScene scene(rows);
  scene.grid.SetAutoFitColumns(TRUE);
  scene.grid.RebuildNow();
  for (auto _ : state) {
    scene.grid.SetAutoFitColumns(TRUE);  // laid out and fitted again
    benchmark::DoNotOptimize(scene.grid.RebuildNow());
  }
}

void BM_GridPaintSorted(benchmark::State& state, int rows) {
  GridScene scene(rows);
  scene.grid.SortByColumn(3);
  scene.grid.SortByColumn(3);  // smallest on top, "--" first
  scene.grid.RebuildNow();
  for (auto _ : state) {
    { KivListFill refresh(&scene.grid); }  // a refresh's fill ends: the picture is drawn anew
    benchmark::DoNotOptimize(scene.grid.RebuildNow());
  }
}

// The anchor: the cells the grid shows at 1366 x 768 drawn straight, each
// its background and its text through one pango layout.
void BM_VisibleCellsWithCairoAndPango(benchmark::State& state, int rows) {
  GridScene scene(rows);
  scene.grid.RebuildNow();
  const int rowH = scene.grid.RowHeight();
  const int visible = std::min((kHeight - scene.grid.HeaderHeight()) / rowH, rows);
  const int cellW = (kWidth - 10) / kColumns;
  std::vector<std::string> texts;
  for (int r = 0; r < visible; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const KivListCell& cell = scene.cells[static_cast<size_t>(r) * kColumns + c];
      char buffer[32];
      if (c == 2) {
        texts.push_back(r % 2 ? u8"鹏帆银行" : u8"桐岭酒业");
      } else if (cell.kind == KivListCell::kFloat) {
        std::snprintf(buffer, sizeof buffer, "%.2f", cell.Float());
        texts.push_back(buffer);
      } else if (cell.kind == KivListCell::kInteger) {
        texts.push_back(std::to_string(cell.Integer()));
      } else {
        texts.push_back(cell.value);  // ASCII: codes and "--"
      }
    }
  }
  const CairoTextCanvas canvas(kWidth, kHeight, "AR PL UMing CN 15px");
  cairo_t* cr = canvas.Cr();
  PangoLayout* layout = canvas.Layout();
  for (auto _ : state) {
    size_t i = 0;
    for (int r = 0; r < visible; ++r) {
      for (int c = 0; c < kColumns; ++c, ++i) {
        const int x = c * cellW;
        const int y = scene.grid.HeaderHeight() + r * rowH;
        cairo_set_source_rgb(cr, r % 2 ? 0.094 : 0.059, r % 2 ? 0.094 : 0.059, r % 2 ? 0.094 : 0.059);
        cairo_rectangle(cr, x, y, cellW, rowH);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        pango_layout_set_text(layout, texts[i].data(), static_cast<int>(texts[i].size()));
        cairo_move_to(cr, x + 5, y + 2);
        pango_cairo_show_layout(cr, layout);
      }
    }
    canvas.Finish();
  }
}

// The finance ranking of the value page over the whole screen, rows as the
// service sends them (four scores and the composite spread over 0..100).
// Its requests go nowhere: the network service has no server.
struct ValueScene {
  static constexpr int kRows = 640;
  ValueScene() {
    kiv::ListServices services;
    services.net = &net;
    list = std::make_unique<CKivDesk_List_Value>(services, DT_VALUE);
    parent.CreateEx(0, "GridBench", "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    list->CreateList("Kiv_List_Value2", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &parent, 532);
    KivNetPack group;
    for (int r = 0; r < kRows; ++r) {
      group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, 1)), FIELD_STOCK_ID, r);
      char name[16] = "鹏帆银行";
      group.SetText(name, sizeof name, 700000005, r);
      group.SetInt32((r * 37) % 1000 - 500, 300000074, r);
      group.SetInt32(100000 + r * 10, FIELD_LAST_PRICE, r);
      for (int k = 0; k < 4; ++k) group.SetInt32((r * 13 + k * 2917) % 10001, 300000045 + k, r);
      char sector[16] = "银行";
      group.SetText(sector, sizeof sector, 700000017, r);
      group.SetInt32((r * 7919) % 1000001, 300000049, r);
    }
    KivNetPack reply;
    reply.SetPack(group, 100010035, 0);
    const uint32_t type = DT_VALUE, extra = 0;
    list->ReplyHandler()(reply, type, extra);
    list->RebuildNow();
  }
  ~ValueScene() {
    net.Shutdown();
    list->DestroyWindow();
    parent.DestroyWindow();
  }
  GridBenchScreen screen;
  CNetService net{NetTimings::Fast()};
  CWnd parent;
  std::unique_ptr<CKivDesk_List_Value> list;
};

void BM_ValueBarsPaint(benchmark::State& state, int) {
  ValueScene scene;
  for (auto _ : state) {
    { KivListFill refresh(scene.list.get()); }  // a refresh's fill ends: the picture is drawn anew
    benchmark::DoNotOptimize(scene.list->RebuildNow());
  }
}

// The anchor: the bar cells the ranking shows at 1366 x 768, each its
// background, its frame and its filled share, as rectangles filled
// straight with cairo.
void BM_ValueBarsWithCairo(benchmark::State& state, int) {
  ValueScene scene;
  const int rowH = scene.list->RowHeight();
  const int top = scene.list->HeaderHeight();
  const int visible = std::min((kHeight - top) / rowH, ValueScene::kRows);
  const int bars[] = {5, 6, 7, 8, 10};
  struct Bar {
    CRect cell;
    double share;
  };
  std::vector<Bar> cells;
  for (int r = 0; r < visible; ++r) {
    int x = 0;
    for (int c = 0, b = 0; c < 11; ++c) {
      const int w = scene.list->GetColumnWidth(c);
      if (b < 5 && c == bars[b]) {
        cells.push_back({CRect(x, top + r * rowH, x + w, top + (r + 1) * rowH), ((r * 13 + b * 29) % 101) / 100.0});
        ++b;
      }
      x += w;
    }
  }
  const int barH = rowH - 6;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    for (const Bar& bar : cells) {
      cairo_set_source_rgb(cr, 0.059, 0.059, 0.059);
      cairo_rectangle(cr, bar.cell.left, bar.cell.top, bar.cell.Width(), bar.cell.Height());
      cairo_fill(cr);
      const double x = bar.cell.left + kiv::kScoreBarInset, w = bar.cell.Width() - 2 * kiv::kScoreBarInset;
      const double y = bar.cell.top + (bar.cell.Height() - barH) / 2;
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
      cairo_rectangle(cr, x, y, w, 1);
      cairo_rectangle(cr, x, y + barH - 1, w, 1);
      cairo_rectangle(cr, x, y, 1, barH);
      cairo_rectangle(cr, x + w - 1, y, 1, barH);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.53, 0.53, 0.53);
      cairo_rectangle(cr, x + 1, y + 1, (w - 2) * bar.share, barH - 2);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void PrintCellMemory() {
  for (int rows : {640, 5000}) {
    GridScene scene(rows);
    const double perCell = static_cast<double>(scene.grid.CellBytes()) / (static_cast<double>(rows) * kColumns);
    std::printf("memory per cell, %d rows: %.1f bytes (a KivListCell record: %zu)\n", rows, perCell,
                sizeof(KivListCell));
  }
}

std::string Sized(const char* what, int rows) { return std::string(what) + "_" + std::to_string(rows); }

}  // namespace

int main(int argc, char** argv) {
  struct {
    const char* name;
    void (*run)(benchmark::State&, int);
    benchmark::TimeUnit unit;
  } const benches[] = {
      {"BM_GridFill", BM_GridFill, benchmark::kMicrosecond},
      {"BM_CellRecordsCopied", BM_CellRecordsCopied, benchmark::kMicrosecond},
      {"BM_GridResort", BM_GridResort, benchmark::kMicrosecond},
      {"BM_GridHeaderClickSort", BM_GridHeaderClickSort, benchmark::kMicrosecond},
      {"BM_KeysStableSorted", BM_KeysStableSorted, benchmark::kMicrosecond},
      {"BM_GridPaintAutoFit", BM_GridPaintAutoFit, benchmark::kMillisecond},
      {"BM_GridPaintSorted", BM_GridPaintSorted, benchmark::kMillisecond},
      {"BM_VisibleCellsWithCairoAndPango", BM_VisibleCellsWithCairoAndPango, benchmark::kMillisecond},
  };
  for (int rows : {640, 5000}) {
    for (const auto& b : benches) benchmark::RegisterBenchmark(Sized(b.name, rows).c_str(), b.run, rows)->Unit(b.unit);
  }
  benchmark::RegisterBenchmark("BM_ValueBarsPaint", BM_ValueBarsPaint, 0)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ValueBarsWithCairo", BM_ValueBarsWithCairo, 0)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(argc, argv, [&](const RatioReporter& reporter) {
    for (const char* rows : {"640", "5000"}) {
      const std::string n = std::string("_") + rows;
      const std::string label = std::string(", ") + rows + " rows";
      reporter.PrintRatio(("ratio grid fill / memcpy of 536-byte cells" + label).c_str(), "BM_GridFill" + n,
                          "BM_CellRecordsCopied" + n);
      reporter.PrintRatio(("ratio grid resort / stable_sort of the keys" + label).c_str(), "BM_GridResort" + n,
                          "BM_KeysStableSorted" + n);
      reporter.PrintRatio(("ratio header-click sort / stable_sort of the keys" + label).c_str(),
                          "BM_GridHeaderClickSort" + n, "BM_KeysStableSorted" + n);
      reporter.PrintRatio(("ratio paint with auto-fit / cells drawn with cairo and pango" + label).c_str(),
                          "BM_GridPaintAutoFit" + n, "BM_VisibleCellsWithCairoAndPango" + n);
      reporter.PrintRatio(("ratio paint after a sort / cells drawn with cairo and pango" + label).c_str(),
                          "BM_GridPaintSorted" + n, "BM_VisibleCellsWithCairoAndPango" + n);
      reporter.PrintBudget(("grid paint with auto-fit, 1366 x 768" + label).c_str(), "BM_GridPaintAutoFit" + n);
      reporter.PrintBudget(("grid paint after a sort, 1366 x 768" + label).c_str(), "BM_GridPaintSorted" + n);
    }
    reporter.PrintRatio("ratio value ranking paint / its bar rectangles filled with cairo", "BM_ValueBarsPaint",
                        "BM_ValueBarsWithCairo");
    reporter.PrintBudget("value ranking paint with score bars, 1366 x 768", "BM_ValueBarsPaint");
    PrintCellMemory();
  });
}
