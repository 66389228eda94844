// Each quote pane headless against the stand-in: what it shows by pixels
// and state at two sizes, and its request timer's form on the virtual
// clock, counted in the stand-in's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "chart/engine/ChartIds.h"
#include "panes/common/PaneIds.h"
#include "panes/quote/KIVBS5.h"
#include "panes/quote/KIVDesk_Tick.h"
#include "panes/quote/KivDesk_BS20.h"
#include "panes/quote/KivDesk_StockInfo.h"
#include "platform/gdi/DrawingLog.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

// The tick pane as the stock view makes it (wide) and as the side dialog
// does (narrow).
struct TickPaneSize {
  CSize size;
  BOOL wide;
};
const TickPaneSize kTickPaneSizes[] = {{CSize(800, 400), TRUE}, {CSize(300, 224), FALSE}};

TEST_F(QuotePaneTest, AStockChangeClearsTheOrderBookOfTheStockLeft) {
  CKIVBS5& book = OpenPane<CKIVBS5>("BlockBS5", 240, 300);
  BS5Record shown{};
  ExpectAStockChangeClearsThePane(book, [&] { return book.CopySnapshot(shown); });
  Repaint();
  EXPECT_EQ(CountColour(CRect(0, 0, 240, 300), kHighlight), 0) << "no volumes drawn";
}

TEST_F(QuotePaneTest, OrderBookShowsItsStocksServedBookAtTwoSizes) {
  for (const CSize size : {CSize(240, 300), CSize(320, 440)}) {
    CKIVBS5& book = OpenPane<CKIVBS5>("BlockBS5", size.cx, size.cy);
    book.SetStock(kSh600000);
    BS5Record shown{};
    ASSERT_TRUE(PumpUntil([&] { return book.CopySnapshot(shown) && shown.stock == kSh600000; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return snapshots_ >= 1; }, 60000));
    Repaint();
    EXPECT_GT(shown.last, 5);
    EXPECT_GT(shown.levels[0].askPrice, shown.levels[0].bidPrice);
    EXPECT_STRNE(shown.name, "");
    // Stored under its stock, and reported to the host twice.
    BS5TableRecord stored{};
    stored.key = kSh600000;
    ASSERT_EQ(books_.Find(stored), 1);
    EXPECT_EQ(std::memcmp(&stored.record, &shown, sizeof shown), 0);
    EXPECT_GE(updates_, 1);
    EXPECT_GE(snapshots_, 1);
    EXPECT_EQ(lastSnapshot_.last, shown.last);
    // Frame, volumes in the highlight colour, prices against the close.
    EXPECT_EQ(PanePixel(0, size.cy / 2), kFrame);
    EXPECT_EQ(PanePixel(size.cx - 1, size.cy / 2), kFrame);
    const CRect rows(0, 1, size.cx - 1, size.cy - 40);
    EXPECT_GT(CountColour(rows, kHighlight), 0);
    EXPECT_GT(CountColour(rows, kRise) + CountColour(rows, kFall), 0);
    ClosePane();
  }
}

TEST_F(QuotePaneTest, QuoteStripPaintsItsOwnStocksRecordWhateverTheTablesCurrentStock) {
  CKivDesk_StockInfo& strip = OpenPane<CKivDesk_StockInfo>("StockInfo", 1000, 60);
  // The books of two stocks in the table, as two order books leave them.
  BS5TableRecord share{};
  share.key = share.record.stock = kSh600000;
  std::strcpy(share.record.name, "鹏帆银行");
  share.record.preClose = 100000;
  share.record.last = 110000;
  share.record.open = share.record.high = share.record.low = 105000;
  BS5TableRecord other = share;
  other.key = other.record.stock = kShanghaiIndex;
  other.record.last = 90000;
  books_.Put(share);
  books_.Put(other);
  strip.SetStock(kSh600000);
  // Its ratios' reply in before the pictures are taken.
  ASSERT_TRUE(PumpUntil([&] { return Logged(DT_FINANCE) == 1 && service_.Manager().SentCount() == 0; }, 60000));
  auto picture = [&] {
    Advance(kStripRepaintMs);
    return PanePicture(CRect(0, 0, 1000, 60));
  };
  books_.SetStock(&share.key);
  const std::vector<COLORREF> own = picture();
  books_.SetStock(&other.key);  // another order book moved the current stock
  EXPECT_EQ(picture(), own);
  EXPECT_GT(CountColour(CRect(0, 0, 1000, 60), kRise), 0) << "a rise to the limit";
  EXPECT_EQ(CountColour(CRect(0, 0, 1000, 60), kFall), 0);

  // A snapshot from the host is taken over; a null one is ignored.
  strip.PostMessage(WM_KIV_QUOTE_SNAPSHOT, 0, 0);
  PostOwned(strip.m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::make_unique<BS5Record>(share.record));
  PostOwned(strip.m_hWnd, WM_KIV_QUOTE_SNAPSHOT, std::make_unique<BS5Record>(other.record));
  Pump();
  EXPECT_EQ(strip.SnapshotsTaken(), 2);
}

// The daily limits after the high and the low are written whole at the
// width the strip has on a 1366-pixel screen: as many limit-grey pixels as
// on a strip wide enough for anything.
TEST_F(QuotePaneTest, QuoteStripLimitPricesFitAtTheWidthOfASmallScreen) {
  constexpr COLORREF kLimitGrey = 0x888888;
  constexpr int kHeight = 66;
  BS5TableRecord quote{};
  quote.key = quote.record.stock = kSh600000;
  std::strcpy(quote.record.name, "鹏帆银行");
  quote.record.preClose = 9200;
  quote.record.last = quote.record.high = 9700;
  quote.record.open = 9200;
  quote.record.low = 9100;
  quote.record.volume = 50773;
  quote.record.amount = 4680000;
  quote.record.circulating = 36672;
  books_.Put(quote);
  auto limitPixels = [&](int width) {
    CKivDesk_StockInfo& strip = OpenPane<CKivDesk_StockInfo>("StockInfo", width, kHeight);
    strip.SetStock(kSh600000);
    Repaint();
    const int n = CountColour(CRect(0, 0, width, kHeight), kLimitGrey);
    ClosePane();
    return n;
  };
  const int whole = limitPixels(2400);
  ASSERT_GT(whole, 0);
  for (int width : {980, 1072}) {
    EXPECT_EQ(limitPixels(width), whole) << width;
  }
}

TEST_F(QuotePaneTest, TradeListShowsTheLatestServedTradesAtTwoSizes) {
  for (const CSize size : {CSize(240, 300), CSize(320, 520)}) {
    CKivDesk_BS20& trades = OpenPane<CKivDesk_BS20>("BlockBS20", size.cx, size.cy);
    trades.ShowWindow(SW_SHOW);
    trades.SetStock(kSh600000);
    ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(trades_.GetCopy(kSh600000)); }, 60000));
    Repaint();
    EntryListCopy copy = trades_.GetCopy(kSh600000);
    TradeHead head;
    std::memcpy(&head, copy.bytes.get(), sizeof head);
    EXPECT_EQ(head.count, 20);
    EXPECT_EQ(PanePixel(0, size.cy / 2), kFrame);
    EXPECT_EQ(PanePixel(size.cx / 2, 23), kFrame) << "the line under the title";
    const CRect rows(1, 24, size.cx - 1, size.cy - 1);
    EXPECT_GT(CountColour(rows, kRise) + CountColour(rows, kFall), 0);
    EXPECT_GT(CountColour(rows, kText), 0);
    ClosePane();
  }
}

TEST_F(QuotePaneTest, TickPaneDrawsTheAverageLineForSharesButNotForIndices) {
  struct Case {
    StockId stock;
    bool average;
  };
  for (const Case c : {Case{kSh600000, true}, Case{kShanghaiIndex, false}}) {
    CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 800, 400, TRUE);
    ASSERT_TRUE(ShowTicksOf(tick, c.stock));
    Repaint();
    const CRect chart = tick.ChartRect();
    ASSERT_GT(chart.Width(), 200);
    // The price band: the upper two thirds inside the chart.
    const int third = chart.Height() / 3;
    const CRect band(chart.left + 1, chart.top + 2, chart.right, chart.top + 2 * third - 2);
    EXPECT_GT(CountColour(band, kText), 0) << "the price line";
    EXPECT_EQ(CountColour(band, kHighlight) > 0, c.average) << std::hex << c.stock;
    // Volume bars in the lowest third.
    EXPECT_GT(CountColour(CRect(chart.left + 1, chart.bottom - third + 2, chart.right, chart.bottom), kHighlight), 0);
    ClosePane();
  }
}

// The labels left of the tick chart, the lowest price and the volumes
// among them, each clear of the others: in the stock view's pane and in
// the side dialog's narrow one.
TEST_F(QuotePaneTest, TickPaneAxisLabelsLeftOfTheChartDoNotOverlap) {
  for (const TickPaneSize c : kTickPaneSizes) {
    SCOPED_TRACE(::testing::Message() << c.size.cx << "x" << c.size.cy);
    CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", c.size.cx, c.size.cy, c.wide);
    ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
    std::vector<gdi::LoggedText> texts;
    {
      gdi::ScopedDrawingLog log;
      // The base layer is drawn again after a resize (a reply may have
      // drawn it already).
      tick.SendMessage(WM_SIZE, 0, MAKELPARAM(c.size.cx, c.size.cy));
      Repaint();
      texts = gdi::DrawingLog::Texts();
    }
    const CRect chart = tick.ChartRect();
    const int textHeight = c.size.cy - 3 - chart.bottom;
    // Each label once (a reply may bring a second paint).
    std::set<std::tuple<int, int, std::string, COLORREF>> labels;
    for (const gdi::LoggedText& t : texts) {
      if (t.x >= chart.left || t.y > chart.bottom - textHeight / 2) continue;
      labels.insert({t.y, t.x, t.text, t.color});
    }
    std::vector<int> tops;
    int volumes = 0;
    for (const auto& label : labels) {
      tops.push_back(std::get<0>(label));
      volumes += std::get<3>(label) == kHighlight ? 1 : 0;
    }
    EXPECT_EQ(volumes, c.wide ? 5 : 3);
    std::sort(tops.begin(), tops.end());
    for (size_t i = 1; i < tops.size(); ++i) {
      EXPECT_GE(tops[i] - tops[i - 1], textHeight) << "labels at " << tops[i - 1] << " and " << tops[i];
    }
    ClosePane();
  }
}

// The caption's legends stay left of the right axis's labels, whose top
// one reaches up into the caption's row: in the side dialog's narrow pane,
// where the caption as written is wider than the chart, and in the stock
// view's wide one.
TEST_F(QuotePaneTest, TickPaneCaptionEndsBeforeTheRightAxisLabels) {
  for (const TickPaneSize c : kTickPaneSizes) {
    SCOPED_TRACE(::testing::Message() << c.size.cx << "x" << c.size.cy);
    CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", c.size.cx, c.size.cy, c.wide);
    ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
    tick.SendMessage(WM_SIZE, 0, MAKELPARAM(c.size.cx, c.size.cy));
    Repaint();
    const CRect chart = tick.ChartRect();
    // The legend "--均价" is drawn in the average colour in the caption's row.
    EXPECT_GT(CountColour(CRect(chart.left, 1, chart.right + 4, chart.top - 2), kHighlight), 10);
    // Nothing of it in the label column right of the chart.
    EXPECT_EQ(CountColour(CRect(chart.right + 4, 1, c.size.cx - 1, chart.top + 4), kHighlight), 0);
    ClosePane();
  }
}

// The boxed tags (time, price, percentage) and the crosshair follow the
// pointer over this stock's chart: none before it was seen, none for a
// newly opened stock until it moves again.
TEST_F(QuotePaneTest, TickPaneTagsWaitForThePointerOverANewStock) {
  CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 800, 400, TRUE);
  // The tags of one picture (a reply may bring a second paint).
  auto tags = [&] {
    gdi::ScopedDrawingLog log;
    Repaint();
    std::set<std::tuple<int, int, std::string>> shown;
    for (const gdi::LoggedText& t : gdi::DrawingLog::Texts()) {
      if (t.color == 0xFFFFFFu) shown.insert({t.x, t.y, t.text});
    }
    return static_cast<int>(shown.size());
  };
  ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
  EXPECT_EQ(tags(), 0) << "no pointer seen yet";
  const CRect chart = tick.ChartRect();
  const CPoint inPrices(chart.left + 100, chart.top + 20);
  tick.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inPrices.x, inPrices.y));
  EXPECT_EQ(tags(), 3) << "time, price and percentage";
  tick.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(inPrices.x, inPrices.y));
  ASSERT_TRUE(tick.CrosshairOn());

  ASSERT_TRUE(ShowTicksOf(tick, kShanghaiIndex));
  EXPECT_FALSE(tick.CrosshairOn());
  EXPECT_EQ(tags(), 0) << "the last stock's tags stayed";
  tick.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(inPrices.x, inPrices.y));
  EXPECT_EQ(tags(), 3);
  // The same stock again (the time-share page shown anew) keeps them.
  tick.SetStock(kShanghaiIndex);
  EXPECT_EQ(tags(), 3);
  // The keys' crosshair shows them without a pointer.
  ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
  EXPECT_EQ(tags(), 0);
  EXPECT_EQ(tick.SendMessage(WM_KIV_KLINE_KEY_LEFT, 0, 0), 1);
  EXPECT_GE(tags(), 2);
}

// The tags follow the pointer over the pane and go when it leaves it (to
// another window, off the program's windows); the crosshair keeps them.
TEST_F(QuotePaneTest, TickPaneTagsGoWithThePointerUnlessTheCrosshairHoldsThem) {
  CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 800, 400, TRUE);
  ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
  Repaint();
  auto tags = [&] {
    gdi::ScopedDrawingLog log;
    Repaint();
    std::set<std::tuple<int, int, std::string>> shown;
    for (const gdi::LoggedText& t : gdi::DrawingLog::Texts()) {
      if (t.color == 0xFFFFFFu) shown.insert({t.x, t.y, t.text});
    }
    return static_cast<int>(shown.size());
  };
  const CRect chart = tick.ChartRect();
  CPoint inPrices(chart.left + 100, chart.top + 20);
  tick.ClientToScreen(&inPrices);
  Top("other", CRect(900, 100, 940, 140));
  const CPoint elsewhere(920, 120), offWindows(1300, 700);
  struct Step {
    const char* name;
    CPoint to;
    int tags;
  };
  const Step steps[] = {
      {"over the prices", inPrices, 3},
      {"another window", elsewhere, 0},
      {"back", inPrices, 3},
      {"off every window", offWindows, 0},
  };
  // A move routed off every window posts the leave while the pump ends:
  // a second pump takes it.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Screen().MoveMouse(step.to);
    Pump();
    Pump();
    EXPECT_EQ(tags(), step.tags);
  }
  Screen().MoveMouse(inPrices);
  Pump();
  Screen().Click(inPrices);
  Pump();
  ASSERT_TRUE(tick.CrosshairOn());
  for (const CPoint to : {elsewhere, offWindows}) {
    Screen().MoveMouse(to);
    Pump();
    Pump();
    EXPECT_EQ(tags(), 3) << "held by the crosshair";
  }
}

TEST_F(QuotePaneTest, TickPaneKeepsItsBaseLayerWhileOnlyTheMouseMoves) {
  CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 800, 400, TRUE);
  ASSERT_TRUE(ShowTicksOf(tick, kSh600000));
  Repaint();
  const int draws = tick.BaseDraws();
  const CRect chart = tick.ChartRect();
  for (int x = chart.left + 10; x < chart.left + 60; x += 10) {
    tick.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, chart.top + 20));
    Pump();
  }
  EXPECT_EQ(tick.BaseDraws(), draws);
  // A click toggles the cross-hair; the keys step it.
  tick.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(chart.left + 30, chart.top + 20));
  EXPECT_TRUE(tick.CrosshairOn());
  EXPECT_EQ(tick.SendMessage(WM_KIV_KLINE_KEY_LEFT, 0, 0), 1);
  tick.ShowWindow(SW_HIDE);
  EXPECT_FALSE(tick.CrosshairOn());
}

// The request timers' forms: requests the stand-in received after
// SetStock, then after each step of the clock.
TEST_F(QuotePaneTest, RequestTimersFollowTheirForms) {
  struct Step {
    int advanceMs;
    bool hide;
    size_t expected;
  };
  struct Case {
    const char* name;
    std::function<StockPane*()> open;
    bool shownAtSetStock;
    DataType type;
    size_t afterSetStock;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"book shown: every 5 s, re-enabled by its paint",
       [&] { return &OpenPane<CKIVBS5>("BlockBS5", 240, 300); },
       true,
       DT_QUOTE,
       1,
       {{kPaneRequestMs, false, 2}, {kPaneRequestMs, false, 3}}},
      {"book hidden: one request, then none until painted",
       [&] { return &OpenPane<CKIVBS5>("BlockBS5", 240, 300); },
       false,
       DT_QUOTE,
       0,
       {{kPanePendingMs, false, 1}, {kPanePendingMs, false, 1}, {kPaneRequestMs, false, 1}}},
      {"trades shown, then hidden: shown-gated",
       [&] { return &OpenPane<CKivDesk_BS20>("BlockBS20", 240, 300); },
       true,
       DT_BS20,
       1,
       {{kPaneRequestMs, false, 2}, {0, true, 2}, {kPaneRequestMs, false, 2}}},
      {"trades hidden at SetStock: no request, no timer",
       [&] { return &OpenPane<CKivDesk_BS20>("BlockBS20", 240, 300); },
       false,
       DT_BS20,
       0,
       {{kPaneRequestMs, false, 0}}},
      {"tick hidden: plain, half a second first",
       [&] { return &OpenPane<CKIVDesk_Tick>("BlockTick", 600, 300, TRUE); },
       false,
       DT_TICKS,
       1,
       {{kPaneFirstRequestMs, false, 2}, {kPaneRequestMs, false, 3}}},
      {"strip: plain, half a second first",
       [&] { return &OpenPane<CKivDesk_StockInfo>("StockInfo", 900, 60); },
       true,
       DT_FINANCE,
       1,
       {{kPaneFirstRequestMs, false, 2}, {kPaneRequestMs, false, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Logged(c.type);
    StockPane* pane = c.open();
    pane->ShowWindow(c.shownAtSetStock ? SW_SHOW : SW_HIDE);
    Pump();
    pane->SetStock(kSh600000);
    Pump();
    ASSERT_NO_FATAL_FAILURE(Probe());
    EXPECT_EQ(Logged(c.type) - before, c.afterSetStock);
    for (const Step& step : c.steps) {
      if (step.hide) pane->ShowWindow(SW_HIDE);
      if (step.advanceMs) Advance(step.advanceMs);
      ASSERT_TRUE(PumpUntil([&] { return service_.Manager().SentCount() == 0; }, 60000));
      Pump();
      ASSERT_NO_FATAL_FAILURE(Probe());
      EXPECT_EQ(Logged(c.type) - before, step.expected) << "after " << step.advanceMs << " ms";
    }
    ClosePane();
  }
}

TEST_F(QuotePaneTest, MarketFiftyBookAndTradesComeFromTheOptionTexts) {
  CKIVBS5& book = OpenPane<CKIVBS5>("BlockBS5", 240, 300);
  book.SetStock(kOption1);
  BS5Record shown{};
  ASSERT_TRUE(PumpUntil([&] { return book.CopySnapshot(shown) && shown.stock == kOption1; }, 60000));
  Pump();
  EXPECT_GT(shown.outer, 0) << "days to expiry";
  EXPECT_GT(shown.last, 0);
  EXPECT_EQ(Logged(DT_QUOTE), 0u) << "no market-data request for an option";
  ClosePane();

  CKivDesk_BS20& trades = OpenPane<CKivDesk_BS20>("BlockBS20", 300, 400);
  trades.ShowWindow(SW_SHOW);
  trades.SetStock(kOption1);
  ASSERT_TRUE(PumpUntil([&] { return static_cast<bool>(trades_.GetCopy(kOption1)); }, 60000));
  Repaint();
  EXPECT_GT(CountColour(CRect(1, 24, 299, 399), kRise) + CountColour(CRect(1, 24, 299, 399), kFall), 0);
  ClosePane();

  CKIVDesk_Tick& tick = OpenPane<CKIVDesk_Tick>("BlockTick", 800, 400, TRUE);
  ASSERT_TRUE(ShowTicksOf(tick, kOption1));
  Repaint();
  const CRect chart = tick.ChartRect();
  EXPECT_GT(CountColour(CRect(chart.left + 1, chart.top + 2, chart.right, chart.bottom), kText), 0);
  EXPECT_EQ(Logged(DT_TICKS), 0u);
}

TEST_F(QuotePaneTest, AMarketFiftyPaneHasOneFetchInFlight) {
  server_.Http().StallEndpoint("/data&8194&", true);
  CKIVBS5& book = OpenPane<CKIVBS5>("BlockBS5", 240, 300);
  book.SetStock(kOption1);
  ASSERT_TRUE(PumpUntil([&] { return Fetched("/data&8194&") == 1; }, 60000));
  for (int i = 0; i < 4; ++i) Advance(kPaneRequestMs);
  EXPECT_TRUE(book.IsFetching());
  EXPECT_EQ(Fetched("/data&8194&"), 1u);
  server_.Http().StallEndpoint("/data&8194&", false);
  ASSERT_TRUE(PumpUntil([&] { return !book.IsFetching(); }, 60000));
}

}  // namespace
}  // namespace kiv::test
