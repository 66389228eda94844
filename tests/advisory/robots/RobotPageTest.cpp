// The robot page headless, against the stand-in on loopback: what it asks
// for and when, what its grids and panels show of the replies (the filters'
// bounds, "--" cells, the four holding rows, cut names), the detail it
// enters and leaves, the stocks it opens, and what its panels draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "advisory/model/AvoidownFile.h"
#include "advisory/model/RobotCacheFiles.h"
#include "platform/gdi/DrawingLog.h"
#include "tests/advisory/robots/RobotPageTestSupport.h"
#include "tests/support/CacheFileWriters.h"

namespace kiv::test {
namespace {

using robots::kRobotPageMs;

// One trade row of a 20000015 reply.
struct Trade {
  int32_t stock;
  const char* name;
  int32_t sellTime;
  int32_t sellPrice;
  int32_t returnPct2;
  int32_t fallPct1;
};

KivNetPack TradesReply(const std::vector<Trade>& trades) {
  KivNetPack rows;
  int32_t r = 0;
  for (const Trade& t : trades) {
    rows.SetInt32(t.stock, FIELD_STOCK_ID, r);
    SetRobotRowName(rows, t.name, r);
    rows.SetInt32(static_cast<int32_t>(standin::BeijingTime(2008, 1, 2, 15, 0, 0)), 300000075, r);
    rows.SetInt32(100000, 300000003, r);
    rows.SetInt32(t.sellTime, 300000076, r);
    rows.SetInt32(t.sellPrice, 300000009, r);
    rows.SetInt32(t.returnPct2, 300000077, r);
    rows.SetInt32(t.fallPct1, 300000080, r);
    rows.SetInt32(1000, 300000081, r);
    ++r;
  }
  KivNetPack reply;
  reply.SetPack(rows, 100010026, 0);
  return reply;
}

const int32_t kSoldAt = static_cast<int32_t>(standin::BeijingTime(2008, 3, 3, 15, 0, 0));
const int32_t kTradedShare = static_cast<int32_t>(MakeStockId(600000, kMarketShanghai));

TEST_F(RobotPageTest, AsksForTheOverviewAndShowsItsReplies) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  EXPECT_EQ(Received(DT_ROBOT_RANKING).size(), 1u);
  EXPECT_EQ(Received(DT_ROBOT_SHOWCASE).size(), 1u);
  EXPECT_EQ(Received(DT_ROBOT_POSITION).size(), 1u);
  EXPECT_FALSE(Received(DT_ROBOT_CURVE).empty());
  ASSERT_TRUE(WaitForRows(page.Ranking(), 100));
  EXPECT_EQ(page.Ranking()->GetRowCount(), 100);
  EXPECT_TRUE(PumpUntil([&] { return page.Income()->Table(nullptr); }));
  EXPECT_TRUE(PumpUntil([&] { return page.Curve()->RowCount() > 4000; }));
  // The file follows the rows on the I/O thread.
  KivNetPack cached;
  EXPECT_TRUE(PumpUntil([&] { return robots::RobotKlineCache().Read(cached) == ListCacheResult::kLoaded; }));
  EXPECT_TRUE(WaitForRows(page.Showcase(false), 1));
  EXPECT_TRUE(WaitForRows(page.Showcase(true), 1));
  EXPECT_GT(page.Position()->PositionCount(), 0);
  EXPECT_FALSE(page.InDetail());
  EXPECT_TRUE(page.Ranking()->IsWindowVisible());
  EXPECT_FALSE(page.Holdings()->IsWindowVisible());
  EXPECT_EQ(robots::RobotIncomeCache().Read(cached), ListCacheResult::kLoaded);
}

TEST_F(RobotPageTest, DoubleClickedRobotShowsItsDetailAndRefreshesEveryFiveSeconds) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  ASSERT_TRUE(WaitForRows(page.Ranking(), 100));
  // Replies held, so the account panel's own request meets the page's still
  // out and is refused as its duplicate: the page hands it the reply.
  server_.SetBatchSize(1000);
  OpenRobot(7);
  server_.FlushBatches();
  server_.SetBatchSize(0);
  ASSERT_TRUE(WaitForRows(page.Holdings(), 4));
  for (uint32_t type : {DT_ROBOT_HOLDINGS, DT_ROBOT_TRADES}) {
    std::vector<standin::LoggedRequest> asked = Received(type);
    ASSERT_EQ(asked.size(), 1u) << type;
    EXPECT_EQ(asked[0].payload.GetInt32(FIELD_STOCK_ID, 0), 7);
  }
  EXPECT_TRUE(PumpUntil([&] { return page.Account()->Account(nullptr); }));
  EXPECT_TRUE(page.InDetail());
  EXPECT_EQ(page.Holdings()->GetRowCount(), 4);
  EXPECT_TRUE(page.Account()->IsWindowVisible());
  EXPECT_FALSE(page.Ranking()->IsWindowVisible());
  EXPECT_EQ(page.Account()->CurrentStock(), 7u);

  clock_.Advance(kRobotPageMs);
  Pump();
  EXPECT_EQ(Received(DT_ROBOT_HOLDINGS).size(), 2u);
  // Esc: the overview again, and no more refreshes.
  ShowOverview();
  Pump();
  EXPECT_FALSE(page.InDetail());
  EXPECT_TRUE(page.Ranking()->IsWindowVisible());
  clock_.Advance(3 * kRobotPageMs);
  Pump();
  EXPECT_EQ(Received(DT_ROBOT_HOLDINGS).size(), 2u);
}

TEST_F(RobotPageTest, TradeListsFilterAndFormatTheirRows) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  // 16 bytes of GBK, no terminator: the eighth character would end past
  // byte 15.
  const char* longName = "\xE1\xB7\xD3\xEC\xB8\xD6\xCC\xFA\xD3\xD0\xCF\xDE\xB9\xAB\xCB\xBE";
  KivNetPack reply = TradesReply({
      {kTradedShare, "a", kSoldAt, 120000, 3000, 0},     // 30.00 %: not a caught rise
      {kTradedShare, "b", kSoldAt, 130000, 3001, 0},     // 30.01 %: one
      {kTradedShare, "c", kSoldAt, 90000, -100, -300},   // -30.0 %: not listed
      {kTradedShare, "d", kSoldAt, 90000, -100, -990},   // -99.0 %: listed, shown
      {kTradedShare, "e", kSoldAt, 90000, -100, -995},   // -99.5 %: listed, "--"
      {kTradedShare, "f", kSoldAt, 90000, -100, -1000},  // -100.0 %: not listed
      {kTradedShare, "open", 0, 140000, 4000, 0},        // open: "--" in 909, raw in 907
      {kTradedShare, longName, kSoldAt, 100000, 0, 0},
  });
  // Served for the robot opened, through the page's own request.
  server_.SetReplyOverride(DT_ROBOT_TRADES, [reply](const standin::LoggedRequest&) { return reply; });
  OpenRobot(7);
  ASSERT_TRUE(WaitForTrades(8));
  Pump();
  CKivListCtrl* rise = page.TradeList(0);
  CKivListCtrl* fall = page.TradeList(1);
  CKivListCtrl* all = page.TradeList(2);
  ASSERT_EQ(all->GetRowCount(), 8);
  ASSERT_EQ(rise->GetRowCount(), 2);
  ASSERT_EQ(fall->GetRowCount(), 2);
  struct Case {
    const char* name;
    CKivListCtrl* grid;
    int row, col;
    std::string text;
  } cases[] = {
      {"30.01 % is the first caught rise", rise, 0, 7, "30.01%"},
      {"an open trade's raw sell price in 907", rise, 1, 5, "14.00"},
      {"-99.0 % listed", fall, 0, 7, "-99.00%"},
      {"-99.5 % listed as --", fall, 1, 7, "--"},
      {"an open trade's sell price in 909", all, 6, 5, "--"},
      {"a sold trade's sell price in 909", all, 0, 5, "12.00"},
      {"-99.5 % in 909", all, 4, 8, "--"},
      {"the code", all, 0, 1, "600000"},
      {"a 16-byte name cut to 14", all, 7, 2, std::string(longName, 14)},
  };
  for (const Case& c : cases) EXPECT_EQ(Cell(c.grid, c.row, c.col), c.text) << c.name;
  // The three lists wait for their buttons.
  EXPECT_FALSE(all->IsWindowVisible());
  // The panels take the same reply with their own bounds.
  EXPECT_EQ(page.RisePanel()->ShownValues(), (std::vector<std::string>{"30.01%", "40.00%"}));
  EXPECT_TRUE(page.FallPanel()->ShownValues().empty()) << "-99.0 and -99.5 are out of the panel's range";
}

TEST_F(RobotPageTest, HoldingsShowFourRowsAndRankingColoursAZeroReturnAsAFall) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  StopLink();
  KivNetPack held;
  for (int32_t r = 0; r < 2; ++r) {
    SetRobotRowName(held, "name", r);
    held.SetInt32(kTradedShare, FIELD_STOCK_ID, r);
    held.SetInt32(1000, 300000085, r);
    held.SetInt32(100000, 300000003, r);
    held.SetInt32(110000, 300000037, r);
    held.SetInt32(r == 0 ? 0 : -150, 300000074, r);
  }
  KivNetPack account;
  account.SetInt32(-1234, 300000087, 0);
  account.SetPack(held, 100010025, 0);
  KivNetPack holdings;
  holdings.SetPack(account, 100010046, 0);
  uint32_t type = DT_ROBOT_HOLDINGS, extra = 0;
  page.OnPacket(holdings, type, extra);

  KivNetPack ranked;
  ranked.SetInt32(5, 300000082, 0);
  ranked.SetInt32(0, 300000083, 0);
  KivNetPack block;
  block.SetPack(ranked, 100010023, 0);
  KivNetPack ranking;
  ranking.SetPack(block, 100010063, 0);
  type = DT_ROBOT_RANKING;
  page.OnPacket(ranking, type, extra);
  Pump();

  CKivListCtrl* list = page.Holdings();
  ASSERT_EQ(list->GetRowCount(), 4);
  EXPECT_EQ(Cell(list, 0, 5), "1.10万");
  EXPECT_EQ(Cell(list, 0, 6), "1000.00");
  EXPECT_EQ(CellColour(list, 0, 4), 0xCCCCCCu) << "no change: neutral";
  EXPECT_EQ(CellColour(list, 1, 4), UiTheme().clrFall);
  for (int r : {2, 3}) {
    EXPECT_EQ(Cell(list, r, 0), "");
    EXPECT_EQ(Cell(list, r, 1), "0");
    EXPECT_EQ(Cell(list, r, 2), "--");
    EXPECT_EQ(Cell(list, r, 5), "--");
  }
  robots::RobotAccountRow shown;
  ASSERT_TRUE(page.Account()->Account(&shown));
  EXPECT_EQ(shown.totalPct2, -1234);
  ASSERT_EQ(page.Ranking()->GetRowCount(), 1);
  EXPECT_EQ(Cell(page.Ranking(), 0, 1), "衡弈高手005");
  EXPECT_EQ(CellColour(page.Ranking(), 0, 2), UiTheme().clrFall);
}

TEST_F(RobotPageTest, ShowcaseSidesGoToTheirListsAndSideThreeNowhere) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  StopLink();
  KivNetPack rows;
  for (int32_t r = 0; r < 3; ++r) {
    rows.SetInt32(kTradedShare, FIELD_STOCK_ID, r);
    SetRobotRowName(rows, "n", r);
    rows.SetInt32(-1, 300000003, r);
    rows.SetInt32(120000, 300000009, r);
    rows.SetInt32(3500, 300000077, r);
    rows.SetInt32(-4000, 300000080, r);
    rows.SetInt16(static_cast<int16_t>(r + 1), 200000009, r);
  }
  KivNetPack reply;
  reply.SetPack(rows, 100010024, 0);
  uint32_t type = DT_ROBOT_SHOWCASE, extra = 0;
  page.OnPacket(reply, type, extra);
  ASSERT_EQ(page.Showcase(false)->GetRowCount(), 1);
  ASSERT_EQ(page.Showcase(true)->GetRowCount(), 1);
  EXPECT_EQ(Cell(page.Showcase(false), 0, 2), "--") << "a negative buy price";
  EXPECT_EQ(Cell(page.Showcase(false), 0, 4), "35.00%");
  EXPECT_EQ(Cell(page.Showcase(true), 0, 4), "-40.00%");
}

TEST_F(RobotPageTest, ButtonsShowOneTradeListInItsRectangle) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  OpenRobot(7);
  ASSERT_TRUE(WaitForTrades(1));
  Pump();
  for (int which : {2, 0, 1}) {
    page.PostMessage(WM_KIV_SELECT, page.Button(which)->GetDlgCtrlID(), 0);
    Pump();
    for (int t = 0; t < 3; ++t) EXPECT_EQ(page.TradeList(t)->IsWindowVisible() != FALSE, t == which) << which;
    EXPECT_FALSE(page.Curve()->IsWindowVisible());
    CRect rect;
    page.TradeList(which)->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    const robots::RobotRect want = robots::RobotTradeListRect(kWidth, kHeight, page.TabHeight());
    EXPECT_EQ(rect, CRect(want.x, want.y, want.x + want.width, want.y + want.height));
  }
  // A detail tab brings the curve back.
  page.PostMessage(WM_KIV_SELECT, robots::kIdcRobotDetailTabs, 1);
  Pump();
  EXPECT_TRUE(page.Curve()->IsWindowVisible());
  for (int t = 0; t < 3; ++t) EXPECT_FALSE(page.TradeList(t)->IsWindowVisible());
}

TEST_F(RobotPageTest, TradeRowOpensItsStockInTheStockView) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  OpenRobot(7);
  CKivListCtrl* all = page.TradeList(2);
  ASSERT_TRUE(WaitForTrades(2));
  Pump();
  page.PostMessage(WM_KIV_SELECT, robots::kIdcRobotAllButton, 0);
  Pump();
  KivListCell first, second;
  ASSERT_TRUE(all->GetCellAt(0, 1, &first));
  ASSERT_TRUE(all->GetCellAt(1, 1, &second));
  // A double-click on the first row's code.
  CRect rows = all->RowsArea();
  CPoint point(rows.left + 40, rows.top + all->RowHeight() / 2);
  all->ClientToScreen(&point);
  Screen().Click(point);
  Screen().Click(point);
  Pump();
  ASSERT_EQ(host_.opened.size(), 1u);
  EXPECT_EQ(host_.opened[0], first.stock);
  // The next row's, as Page Down steps to it.
  all->SetSelectedRow(1);
  ASSERT_TRUE(PostOwned(page.m_hWnd, robots::WM_KIV_ROBOT_ROW_OPEN, std::make_unique<StockId>(second.stock),
                        reinterpret_cast<LPARAM>(all->m_hWnd)));
  Pump();
  ASSERT_EQ(host_.opened.size(), 2u);
  EXPECT_EQ(host_.opened[1], second.stock);
}

TEST_F(RobotPageTest, HiddenIncomePanelAsksForNothing) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  ASSERT_EQ(Received(DT_ROBOT_RANKING).size(), 1u);
  // The page's own request answered first: a second one while it is out
  // would be refused as its duplicate.
  ASSERT_TRUE(WaitForRows(page.Ranking(), 100));
  page.Income()->ShowWindow(SW_HIDE);
  // Every timer of the page falls due at once; a pump hands out one each.
  auto tick = [&] {
    clock_.Advance(robots::kRobotIncomeMs);
    for (int i = 0; i < 8; ++i) Pump();
  };
  tick();
  EXPECT_EQ(Received(DT_ROBOT_RANKING).size(), 1u);
  page.Income()->ShowWindow(SW_SHOW);
  tick();
  EXPECT_EQ(Received(DT_ROBOT_RANKING).size(), 2u);
}

TEST_F(RobotPageTest, StockChangeReadsTheAvoidFallFileAsEachPanelDoes) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  StopLink();
  CKiv_HoldUP& rise = *page.RisePanel();
  CKiv_AvoidDown& fall = *page.FallPanel();
  KivNetPack reply = TradesReply({{kTradedShare, "a", kSoldAt, 130000, 3001, -450}});
  uint32_t type = DT_ROBOT_TRADES, extra = 0;
  rise.OnPacket(reply, type, extra);
  fall.OnPacket(reply, type, extra);

  // With the file: the catch-rise panel takes its image through a post.
  std::string image(208, '\0');
  image[36] = 3;  // three records
  const std::string path = GetDataFolder() + "/Avoidown.data";
  ASSERT_TRUE(kiv::test::WriteAvoidownFile(path, image));
  rise.SetStock(7);
  fall.SetStock(7);
  Pump();
  EXPECT_TRUE(rise.HoldsFileImage());
  EXPECT_FALSE(fall.HoldsFileImage()) << "its road for the image is dormant";
  EXPECT_EQ(rise.RowCount(), 1u);

  // A zero code changes nothing, not even the market byte.
  rise.SetStock(MakeStockId(0, kMarketShanghai));
  EXPECT_EQ(rise.Stock(), 7u);

  // Without it: the catch-rise panel empties its rows, the avoid-fall panel
  // keeps the last stock's until the next trades reply.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  rise.SetStock(8);
  fall.SetStock(8);
  Pump();
  EXPECT_EQ(rise.RowCount(), 0u);
  EXPECT_EQ(fall.RowCount(), 1u);
  EXPECT_EQ(fall.ShownValues(), std::vector<std::string>{"-45.00%"});
}

// ------------------------------------------------------- drawing log

// The texts a window draws in one repaint, those ending in "%" or in a
// given suffix, in drawing order.
std::vector<gdi::LoggedText> DrawnTexts(CWnd& wnd, const std::vector<std::string>& suffixes) {
  gdi::ScopedDrawingLog log;
  wnd.Invalidate(TRUE);
  wnd.UpdateWindow();
  std::vector<gdi::LoggedText> kept;
  for (const gdi::LoggedText& t : gdi::DrawingLog::Texts()) {
    for (const std::string& suffix : suffixes) {
      if (t.text.size() >= suffix.size() && t.text.compare(t.text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        kept.push_back(t);
        break;
      }
    }
  }
  return kept;
}

TEST_F(RobotPageTest, IncomeTableFormatsAndColoursEachLine) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  // The served table first (the page hands it on after its ranking), then this one.
  ASSERT_TRUE(PumpUntil([&] { return page.Income()->Table(nullptr); }));
  KivNetPack income;
  const int32_t values[4][3] = {{1, 0, 2000},            // market, percent x 1000
                                {1000, 1000, 1000},      // robots' average
                                {5000000, 0, 10000000},  // robots with a gain, percent x 100000
                                {0, 1, -5000}};          // funds
  for (int32_t r = 0; r < 4; ++r) {
    income.SetInt32(values[r][0], 300000083, r);
    income.SetInt32(values[r][1], 300000114, r);
    income.SetInt32(values[r][2], 300000115, r);
  }
  KivNetPack block;
  block.SetPack(income, 100010045, 0);
  KivNetPack reply;
  reply.SetPack(block, 100010063, 0);
  uint32_t type = DT_ROBOT_RANKING, extra = 0;
  page.Income()->OnPacket(reply, type, extra);
  const COLORREF rise = UiTheme().clrRise, fall = UiTheme().clrFall;
  struct Drawn {
    const char* text;
    COLORREF colour;
  } want[] = {
      {"50%", rise},   {"0%", rise},    {"100%", rise},    // share with a gain
      {"1.00%", rise}, {"1.00%", rise}, {"1.00%", rise},   // robots' average
      {"0.00%", fall}, {"0.00%", rise}, {"-5.00%", fall},  // funds: 0 falls, 1 thousandth rises
      {"0.00%", rise}, {"0.00%", fall}, {"2.00%", rise},   // market
  };
  const std::vector<gdi::LoggedText> drawn = DrawnTexts(*page.Income(), {"%"});
  ASSERT_EQ(drawn.size(), std::size(want));
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].text, want[i].text) << i;
    EXPECT_EQ(drawn[i].color, want[i].colour) << i;
  }
}

TEST_F(RobotPageTest, AccountPanelShowsItsAmountsAndReturn) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  CKiv_RobotPerInfo& account = *page.Account();
  account.ShowWindow(SW_SHOW);
  account.MoveWindow(CRect(0, 0, 300, 200), TRUE);
  struct Case {
    int64_t assets, cash;  // units of 100 yuan
    const char* assetsText;
    const char* cashText;
  } cases[] = {{0, 99999999, "0", "999999.99万"}, {250, 100000000, "2.50万", "100.00亿"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assetsText);
    KivNetPack row;
    row.SetInt32(-1234, 300000087, 0);
    row.SetInt64(c.assets, 600000002, 0);  // the panel reads them as reals
    row.SetInt64(c.cash, 600000001, 0);
    KivNetPack reply;
    reply.SetPack(row, 100010046, 0);
    // The panel's own request for its robot, answered with this row.
    server_.SetReplyOverride(DT_ROBOT_HOLDINGS, [reply](const standin::LoggedRequest&) { return reply; });
    account.SetStock(7);
    robots::RobotAccountRow shown;
    ASSERT_TRUE(PumpUntil([&] { return account.Account(&shown) && shown.assets == double(c.assets); }));
    const std::vector<gdi::LoggedText> drawn = DrawnTexts(account, {"%", "万", "亿", "0", "7"});
    std::vector<std::string> texts;
    for (const gdi::LoggedText& t : drawn) texts.push_back(t.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "衡弈机器人7"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.assetsText), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.cashText), texts.end());
    const auto ret =
        std::find_if(drawn.begin(), drawn.end(), [](const gdi::LoggedText& t) { return t.text == "-12.34%"; });
    ASSERT_NE(ret, drawn.end());
    EXPECT_EQ(ret->color, UiTheme().clrRise) << "the return takes the rise colour whatever its sign";
  }
}

// ------------------------------------------------------------- pixels

class RobotPanelPixelTest : public RobotPageTest {
 protected:
  COLORREF PixelOf(CWnd& wnd, int x, int y) {
    wnd.Invalidate(TRUE);
    Pump();
    CPoint p(x, y);
    wnd.ClientToScreen(&p);
    return Screen().ScreenPixel(p.x, p.y);
  }
};

TEST_F(RobotPanelPixelTest, HeldShareBarClampsItsFill) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  CKivDesk_RobotHold& hold = *page.Position();
  // The page's own position replies set the count too: let the first land,
  // then hold those its refresh asks for, or one may overwrite a case's
  // count before that case's paint.
  ASSERT_TRUE(PumpUntil([&] { return hold.PositionCount() > 0; }));
  server_.SetBatchSize(1000);
  CRect client;
  hold.GetClientRect(&client);
  const int full = (client.right - 10) - (client.left + 6);
  struct Case {
    int32_t count;
    int width;
  } cases[] = {{0, 0}, {100, full / 4}, {400, full}, {401, full}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    hold.SetPositionCount(c.count);
    PixelOf(hold, 0, 0);
    EXPECT_NEAR(hold.LastFill().Width(), c.width, 1);
    EXPECT_LE(hold.LastFill().right, client.right - 10);
  }
  server_.SetBatchSize(0);
}

TEST_F(RobotPanelPixelTest, CaptionTilesItsSkinOnlyInTheSkinsHeight) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  CKivDesk_TitleUP& up = *page.RiseCaption();
  up.ShowWindow(SW_SHOW);
  up.MoveWindow(CRect(0, 0, 300, 60), TRUE);
  PixelOf(up, 150, 2);
  ASSERT_GT(up.SkinHeight(), 0);
  EXPECT_NE(PixelOf(up, 150, 2), 0x000000u) << "the skin's top";
  EXPECT_EQ(PixelOf(up, 150, up.SkinHeight() + 10), 0x000000u) << "below the skin: the background";
}

TEST_F(RobotPanelPixelTest, CurveScaleCrossHairAndPeriods) {
  CKivDesk_Wnd_Robot& page = OpenPage();
  CKivDesk_Kline_robot& curve = *page.Curve();
  ASSERT_TRUE(PumpUntil([&] { return curve.RowCount() > 4000; }));
  auto feed = [&](std::vector<std::array<int32_t, 4>> rows) {
    KivNetPack points;
    int32_t r = 0;
    for (const auto& row : rows) {
      points.SetInt64(row[0], 400000001, r);
      points.SetInt32(row[1], 300000116, r);
      points.SetInt32(row[2], 300000117, r);
      points.SetInt32(row[3], 300000118, r);
      ++r;
    }
    KivNetPack reply;
    reply.SetPack(points, 100010043, 0);
    uint32_t type = DT_ROBOT_CURVE, extra = 0;
    curve.OnPacket(reply, type, extra);
    Pump();
  };
  const int32_t oct = static_cast<int32_t>(standin::BeijingTime(2007, 10, 8, 15, 0, 0));
  const int32_t nov = static_cast<int32_t>(standin::BeijingTime(2007, 11, 8, 15, 0, 0));
  feed({{oct, 100, 100, 100}, {nov, 120, 110, 105}});
  EXPECT_EQ(curve.Scale().zeroTenth, 0);
  feed({{oct, 100, 100, 100}, {nov, 120, 80, 100}});
  EXPECT_EQ(curve.Scale().zeroTenth, 5);
  curve.PostMessage(robots::WM_KIV_ROBOT_PERIOD, 3, 0);  // 2008.10 is absent
  Pump();
  EXPECT_EQ(curve.StartRow(), 0u);
  curve.PostMessage(robots::WM_KIV_ROBOT_PERIOD, 2, 0);
  Pump();
  EXPECT_EQ(curve.StartRow(), 0u);
  // The tab chosen holds for the next curve: a tab clicked while a curve is
  // on its way takes effect when it lands.
  const int32_t sep = static_cast<int32_t>(standin::BeijingTime(2007, 9, 7, 15, 0, 0));
  feed({{sep, 90, 90, 90}, {oct, 100, 100, 100}, {nov, 120, 110, 105}});
  EXPECT_EQ(curve.StartRow(), 1u) << "October 2007 is the second row of the new curve";

  // Flat and zero-start curves draw finite, at the zero level.
  for (auto rows : {std::vector<std::array<int32_t, 4>>{{oct, 100, 100, 100}, {nov, 100, 100, 100}},
                    std::vector<std::array<int32_t, 4>>{{oct, 0, 0, 0}, {nov, 100, 100, 100}}}) {
    feed(rows);
    const robots::RobotCurveScale scale = curve.Scale();
    EXPECT_TRUE(std::isfinite(scale.span));
    EXPECT_EQ(scale.zeroTenth, 0);
  }

  // A click toggles the cross-hair on a curve with rows, not outside it.
  CRect client;
  curve.GetClientRect(&client);
  CPoint inside(client.Width() / 2, client.Height() / 2);
  curve.ClientToScreen(&inside);
  EXPECT_FALSE(curve.CrossHair());
  Screen().Click(inside);
  Pump();
  EXPECT_TRUE(curve.CrossHair());
  Screen().Click(inside);
  Pump();
  EXPECT_FALSE(curve.CrossHair());
  feed({});
  Screen().Click(inside);
  Pump();
  EXPECT_FALSE(curve.CrossHair()) << "an empty curve ignores the click";
}

}  // namespace
}  // namespace kiv::test
