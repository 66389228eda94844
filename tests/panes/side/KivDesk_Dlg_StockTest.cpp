// The stock side dialog with its real pages against the stand-in, driven
// as the main dialog drives it: the stock it is posted, the tab strip's and
// the close button's selections, the keys, a resize, and the heap payloads
// its pages post it.
#include "panes/side/KivDesk_Dlg_Stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "chart/engine/ChartIds.h"
#include "chart/engine/ChartModel.h"
#include "chart/engine/CrosshairBarSummary.h"
#include "chart/engine/KLineViewState.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/side/KivDesk_StockInfo_Small.h"
#include "panes/side/SideIds.h"
#include "platform/gdi/DrawingLog.h"
#include "platform/gdi/Surface.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/controls/KivDesk_Button.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/ShellIds.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

constexpr StockId kCsi300 = (kMarketShanghai << 24) | 300;
constexpr StockId kSzShare = (kMarketShenzhen << 24) | 1;

class StockSideDialogTest : public QuotePaneTest {
 protected:
  void SetUp() override {
    QuotePaneTest::SetUp();
    g_data = KLineViewState();
    g_bFirstKLineLoad = false;
  }
  void TearDown() override {
    service_.Shutdown();
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
    QuotePaneTest::TearDown();
  }
  // As the main dialog makes it: from its template, shown, docked.
  CKivDesk_Dlg_Stock& OpenDialog() {
    TestWnd* main = Top("main", CRect(0, 0, 300, 250));
    StockSideServices services;
    services.panes = services_;
    services.chart = ChartServices{&service_, nullptr, nullptr};
    dialog_ = std::make_unique<CKivDesk_Dlg_Stock>(services);
    EXPECT_TRUE(dialog_->CreatePage("", WS_POPUP | WS_VISIBLE, CRect(0, 0, 0, 0), main, kIddStockSide));
    dialog_->ShowWindow(SW_SHOW);
    dialog_->MoveWindow(0, 251, 300, 250);
    Pump();
    return *dialog_;
  }
  void OpenStock(StockId stock) {
    PostOwned(dialog_->m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(stock));
    Pump();
  }
  void Repaint() {
    dialog_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    Pump();
  }
  void Select(WPARAM id, LPARAM item) {
    dialog_->PostMessage(WM_KIV_SELECT, id, item);
    Pump();
  }
  void Key(UINT vk) {
    MSG msg{};
    msg.hwnd = dialog_->m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = vk;
    EXPECT_FALSE(dialog_->PreTranslateMessage(&msg));
  }
  StockId PaneStock(int page) {
    auto* pane = dynamic_cast<StockWindow*>(dialog_->PageWindow(page));
    return pane ? pane->CurrentStock() : 0;
  }
  CRect ChildRect(CWnd* child) {
    CRect r;
    child->GetWindowRect(&r);
    CPoint origin(0, 0);
    dialog_->ClientToScreen(&origin);
    r.OffsetRect(-origin.x, -origin.y);
    return r;
  }

  std::unique_ptr<CKivDesk_Dlg_Stock> dialog_;
};

TEST_F(StockSideDialogTest, AStockOpenedWhileHiddenWaitsForTheNextShowing) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  ASSERT_NE(dialog.PageWindow(kSidePageTick), nullptr) << "made with the dialog";
  EXPECT_EQ(dialog.Tab()->GetItemCount(), kStockSideTabItems);
  dialog.ShowWindow(SW_HIDE);
  Pump();
  EXPECT_FALSE(dialog.IsShown());
  OpenStock(kSh600000);
  EXPECT_EQ(dialog.Stock(), kSh600000);
  EXPECT_EQ(PaneStock(kSidePageTick), 0u) << "no page changes while hidden";
  dialog.ShowWindow(SW_SHOW);
  Pump();
  EXPECT_TRUE(dialog.IsShown());
  EXPECT_EQ(PaneStock(kSidePageTick), kSh600000);
  // A null stock changes nothing, nor does a code that names no stock.
  dialog.PostMessage(WM_KIV_OPEN_STOCK, 0, 0);
  Pump();
  EXPECT_EQ(dialog.Stock(), kSh600000);
  for (StockId none : {MakeStockId(1234567, kMarketShanghai), MakeStockId(0, kMarketShenzhen)}) {
    OpenStock(none);
    EXPECT_EQ(dialog.Stock(), kSh600000) << none;
    EXPECT_EQ(PaneStock(kSidePageTick), kSh600000) << none;
  }
}

TEST_F(StockSideDialogTest, EveryShowingOfAPageGivesItTheStockButMakesItOnce) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  OpenStock(kSh600000);
  EXPECT_EQ(dialog.PageWindow(kSidePageQuote), nullptr) << "pages are made when first shown";
  // The compact panel asks for its quote at each SetStock, shown or not.
  struct Step {
    const char* name;
    WPARAM id;
    LPARAM item;
    int page;
    size_t quotes;  // the panel's quote requests so far
  };
  const Step steps[] = {
      {"the tab shows the quote page", kIdcStockSideTab, kSidePageQuote, kSidePageQuote, 1},
      {"the close button refreshes it", kIdcStockSideClose, 0, kSidePageQuote, 2},
      {"another page", kIdcStockSideTab, kSidePageTrades, kSidePageTrades, 2},
      {"back to the quote page", kIdcStockSideTab, kSidePageQuote, kSidePageQuote, 3},
      {"the empty tenth item is no page", kIdcStockSideTab, 9, kSidePageQuote, 4},
  };
  CWnd* made = nullptr;
  for (const Step& s : steps) {
    Select(s.id, s.item);
    EXPECT_EQ(dialog.CurrentPage(), s.page) << s.name;
    ASSERT_NO_FATAL_FAILURE(Probe());
    EXPECT_EQ(Logged(DT_QUOTE), s.quotes) << s.name;
    ASSERT_NE(dialog.PageWindow(s.page), nullptr) << s.name;
    EXPECT_TRUE(dialog.PageWindow(s.page)->IsWindowVisible()) << s.name;
    if (s.page == kSidePageQuote) {
      if (made) {
        EXPECT_EQ(dialog.PageWindow(kSidePageQuote), made) << s.name;
      }
      made = dialog.PageWindow(kSidePageQuote);
    }
  }
  EXPECT_FALSE(dialog.PageWindow(kSidePageTrades)->IsWindowVisible());
  EXPECT_FALSE(dialog.PageWindow(kSidePageTick)->IsWindowVisible());
  EXPECT_EQ(PaneStock(kSidePageTrades), kSh600000);
}

TEST_F(StockSideDialogTest, EnterTogglesTheChartsMarksAndUpDownZoomWithinTheLimits) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  Select(kIdcStockSideTab, kSidePageChart);
  ASSERT_NE(dialog.Chart(), nullptr);
  struct Case {
    const char* name;
    StockId stock;
    uint8_t bit;
    uint8_t other;
  };
  const Case cases[] = {{"sh 000300 is an index", kCsi300, kIndexMarksBit, kShortMarksBit},
                        {"sz 000001 is a share", kSzShare, kShortMarksBit, kIndexMarksBit}};
  for (const Case& c : cases) {
    OpenStock(c.stock);
    dialog.Chart()->Model().SetDisplayOptions(0);
    Key(VK_RETURN);
    const uint8_t bits = dialog.Chart()->Model().DisplayOptions();
    EXPECT_TRUE(bits & c.bit) << c.name;
    EXPECT_FALSE(bits & c.other) << c.name;
  }
  struct Zoom {
    const char* name;
    int from;
    UINT key;
    int to;
  };
  const Zoom zooms[] = {{"up at level 0 stays", 0, VK_UP, 0},
                        {"up", 5, VK_UP, 4},
                        {"down", 5, VK_DOWN, 6},
                        {"down at level 9 stays", 9, VK_DOWN, 9}};
  for (const Zoom& z : zooms) {
    g_data.zoomLevel = z.from;
    Key(z.key);
    EXPECT_EQ(g_data.zoomLevel, z.to) << z.name;
  }
  // Hidden, the keys are the base's.
  dialog.ShowWindow(SW_HIDE);
  g_data.zoomLevel = 5;
  MSG msg{};
  msg.hwnd = dialog.m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_UP;
  dialog.PreTranslateMessage(&msg);
  EXPECT_EQ(g_data.zoomLevel, 5);
}

TEST_F(StockSideDialogTest, AResizeMovesTheButtonTheStripAndTheTickPaneOnly) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  OpenStock(kSh600000);
  Select(kIdcStockSideTab, kSidePageBook);
  const CRect book = ChildRect(dialog.PageWindow(kSidePageBook));
  EXPECT_EQ(book, CRect(0, 24, 300, 250));
  dialog.MoveWindow(0, 251, 360, 320);
  Pump();
  EXPECT_EQ(ChildRect(dialog.CloseButton()), CRect(340, 0, 360, 24));
  EXPECT_EQ(ChildRect(dialog.Tab()), CRect(0, 0, 340, 24));
  EXPECT_EQ(ChildRect(dialog.PageWindow(kSidePageTick)), CRect(0, 24, 360, 320));
  EXPECT_EQ(ChildRect(dialog.PageWindow(kSidePageBook)), book) << "made once, kept where it was made";
}

TEST_F(StockSideDialogTest, HeapPayloadsAreRelayedOrFreedOnce) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  OpenStock(kSh600000);
  BS5Record record{};
  record.stock = kSh600000;
  record.last = 4321;
  // Not made yet, then made but hidden: freed here (LeakSanitizer).
  PostOwned(dialog.m_hWnd, WM_KIV_BS5_UPDATED, std::make_unique<BS5Record>(record));
  Pump();
  Select(kIdcStockSideTab, kSidePageQuote);
  Select(kIdcStockSideTab, kSidePageTick);
  PostOwned(dialog.m_hWnd, WM_KIV_BS5_UPDATED, std::make_unique<BS5Record>(record));
  PostOwned(dialog.m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::make_unique<BS5Record>(record));
  PostOwned(dialog.m_hWnd, WM_KIV_CHART_MOUSE, std::make_unique<CrosshairBarSummary>(), 7);
  dialog.PostMessage(WM_KIV_CHART_MOUSE, 0, 0);
  Pump();
  auto* panel = dynamic_cast<CKivDesk_StockInfo_Small*>(dialog.PageWindow(kSidePageQuote));
  ASSERT_NE(panel, nullptr);
  BS5Record kept{};
  EXPECT_TRUE(!panel->CopySnapshot(kept) || kept.last != 4321) << "a hidden panel gets none";
  // Shown, the panel takes the record over (after its own quote came, so
  // that nothing overwrites it).
  Select(kIdcStockSideTab, kSidePageQuote);
  ASSERT_NO_FATAL_FAILURE(Probe());
  PostOwned(dialog.m_hWnd, WM_KIV_BS5_UPDATED, std::make_unique<BS5Record>(record));
  ASSERT_TRUE(PumpUntil([&] { return panel->CopySnapshot(kept) && kept.last == 4321; }, 60000));
}

// The chart tells of its crosshair after repainting itself; the dialog
// sending it a crosshair repaint back made the chart tell again, and the two
// posted each other for ever: the UI thread never went idle, and a dialog
// opened over the chart drew its controls seconds late.
TEST_F(StockSideDialogTest, TheChartsCrosshairNoticeEndsThere) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  OpenStock(kSh600000);
  Select(kIdcStockSideTab, kSidePageChart);
  ASSERT_NE(dialog.Chart(), nullptr);
  ASSERT_NO_FATAL_FAILURE(Probe());
  PostOwned(dialog.m_hWnd, WM_KIV_CHART_MOUSE, std::make_unique<CrosshairBarSummary>(), 7);
  dialog.PostMessage(WM_KIV_CHART_MOUSE, 0, 0);
  constexpr int kBound = 1000;
  int handled = 0;
  MSG msg;
  while (handled < kBound && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::DispatchMessage(&msg);
    ++handled;
  }
  EXPECT_LT(handled, kBound) << "the queue never ran dry";
}

TEST_F(StockSideDialogTest, EachPageDrawsTheStockBelowItsSelectedTab) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  OpenStock(kSh600000);
  const auto lit = [&](const CRect& area) {
    const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
    CPoint origin(0, 0);
    dialog.ClientToScreen(&origin);
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) n += screen->PixelAt(origin.x + x, origin.y + y) != 0 ? 1 : 0;
    }
    return n;
  };
  for (int page = kStockSidePages - 1; page >= 0; --page) {
    // A click on the tab, as the user chooses a page.
    RECT item{};
    ASSERT_TRUE(dialog.Tab()->GetItemRect(page, &item)) << page;
    CPoint p((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    dialog.Tab()->ClientToScreen(&p);
    Screen().Click(p);
    Pump();
    EXPECT_EQ(dialog.Tab()->GetCurSel(), page);
    EXPECT_EQ(dialog.CurrentPage(), page);
    // Text and figures over the page's black: the stand-in's data drawn.
    EXPECT_TRUE(PumpUntil(
        [&] {
          Repaint();
          return lit(CRect(0, 26, 300, 250)) > 400;
        },
        60000))
        << kStockSidePageNames[page].window;
  }
}

// The side dialog's pages are narrow: their legends shrink to fit, never
// run past the pane's edge nor onto a plot. The chart's averages keep to
// one row of each plot's strip; the tick pane's "--均价" and the finance
// pane's last score caption end inside the pane.
TEST_F(StockSideDialogTest, NarrowPagesKeepTheirLegendsWhole) {
  CKivDesk_Dlg_Stock& dialog = OpenDialog();
  CFont normal, small;
  normal.CreateFontIndirect(&UiTheme().lfSmall);
  LOGFONT smaller = UiTheme().lfSmall;
  smaller.lfHeight = std::max<LONG>(9, smaller.lfHeight - 3);
  small.CreateFontIndirect(&smaller);
  CDC measure;
  measure.CreateCompatibleDC(nullptr);
  auto widthIn = [&](CFont& font, const std::string& text) {
    gdi::ScopedSelect select(measure, &font);
    return static_cast<int>(measure.GetTextExtent(text).cx);
  };
  // The texts drawn (the page's kept layers included) until one holds `part`.
  auto drawnUntil = [&](CWnd& page, const std::string& part) {
    std::vector<gdi::LoggedText> texts;
    EXPECT_TRUE(PumpUntil(
        [&] {
          if (auto* chart = dynamic_cast<CKIVKLineBlock*>(&page)) chart->Model().RequestRedraw();
          page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
          Pump();
          texts = gdi::DrawingLog::Texts();
          return std::any_of(texts.begin(), texts.end(),
                             [&](const gdi::LoggedText& t) { return t.text.find(part) != std::string::npos; });
        },
        60000))
        << part;
    return texts;
  };
  gdi::ScopedDrawingLog log;

  // The tick page, shown first, draws its caption once the stock's ticks come.
  OpenStock(kSh600000);
  CWnd& tick = *dialog.PageWindow(kSidePageTick);
  CRect client;
  tick.GetClientRect(&client);
  // The right axis's labels stand right of the chart from 4 pixels on, the
  // top one reaching up into the caption's row: the legend ends before them.
  const int labelColumn = dynamic_cast<CKIVDesk_Tick&>(tick).ChartRect().right + 4;
  ASSERT_LT(labelColumn, client.right);
  for (const gdi::LoggedText& t : drawnUntil(tick, "--均价")) {
    if (t.text.find("--均价") == std::string::npos) continue;
    // Written as is in the pane's font, or closer in either font.
    const bool asWritten = t.text == "   --均价";
    EXPECT_LE(t.x + widthIn(asWritten ? normal : small, t.text), labelColumn - 1) << t.text;
  }

  gdi::DrawingLog::Clear();
  Select(kIdcStockSideTab, kSidePageChart);
  CKIVKLineBlock& chart = *dialog.Chart();
  for (const gdi::LoggedText& t : drawnUntil(chart, "MA5: ")) {
    if (t.text.rfind("MA", 0) != 0) continue;
    const bool volume = t.y >= chart.Plots().volume.top;
    const CRect& plot = volume ? chart.Plots().volume : chart.Plots().price;
    EXPECT_EQ(t.y, plot.top + 3) << t.text;
    EXPECT_LT(t.x, plot.right) << t.text;
  }

  gdi::DrawingLog::Clear();
  Select(kIdcStockSideTab, kSidePageFinance);
  CWnd& finance = *dialog.PageWindow(kSidePageFinance);
  finance.GetClientRect(&client);
  for (const gdi::LoggedText& t : drawnUntil(finance, "盈利")) {
    if (t.text != "估值水平" && t.text != "价值") continue;
    EXPECT_LE(t.x + widthIn(normal, t.text), client.right - 1) << t.text;
  }
}

}  // namespace
}  // namespace kiv::test
