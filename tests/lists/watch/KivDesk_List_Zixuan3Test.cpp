// The main window's watch list: the forwarded rows in eleven columns, the
// busy bar until the first fill, alerts for new signal bits from the second
// fill that finds any, the rows stored in self.data and shown again at the
// next start (a torn or corrupt file shows nothing and the next good fill
// replaces it), the stored rows kept while nobody is logged in, "删除自选股"
// with the selected row, and a storage row's stock however the list is
// sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "tests/lists/watch/WatchListTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/DiskGate.h"

namespace kiv::test::watch_main_test {
namespace {

using MainWatchListTest = WatchListFixture;

const std::vector<StockId> kWatched = {kWatchSh600000, kWatchSz000002, kWatchChiNext};

TEST_F(MainWatchListTest, ShowsTheForwardedRowsInElevenColumnsAfterTheBusyBar) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  ASSERT_TRUE(PumpUntil([&] { return list.StoredReadsDone() == 1; }));  // read on a worker
  ASSERT_NE(list.BusyBar(), nullptr);
  EXPECT_TRUE(list.BusyBar()->IsWindowVisible());  // nothing stored yet
  EXPECT_EQ(list.GetColumnCount(), 11);
  Forward(list, QuotePack(kWatched, NowUtc()));
  EXPECT_FALSE(list.BusyBar()->IsWindowVisible());
  ASSERT_EQ(list.GetRowCount(), 3);
  EXPECT_EQ(Codes(list), std::vector<std::string>({"600000", "000002", "300750"}));
  // The last prices are the stand-in's, in the rise or fall colours.
  standin::MarketQuote quote;
  ASSERT_TRUE(market_.Prices().QuoteAt(kWatchSh600000, NowUtc(), &quote));
  char last[16];
  std::snprintf(last, sizeof last, "%.2f", quote.last / 10000.0);
  EXPECT_EQ(Shown(list, 4)[0], last);
  KivListCell cell;
  ASSERT_TRUE(list.GetCellAt(0, 4, &cell));
  EXPECT_EQ(cell.colour, quote.last > quote.previousClose ? UiTheme().clrRise : UiTheme().clrFall);
  Pump();
  CRect client;
  list.GetClientRect(&client);
  EXPECT_TRUE(Shows(list, client, UiTheme().clrRise) || Shows(list, client, UiTheme().clrFall));
  EXPECT_EQ(Shown(list, 10)[0], "2015-03-07");
}

// Two instants a trading day apart at which a watched stock had signal bits
// and then gained one.
struct SignalStep {
  int64_t before = 0, after = 0;
  StockId stock = 0;
  uint32_t fresh = 0;
};

SignalStep FindSignalStep(WatchListFixture& fixture, const std::vector<StockId>& ids,
                          const std::function<KivNetPack(const std::vector<StockId>&, int64_t)>& pack) {
  const int64_t day = 86400;
  for (int64_t t = kWatchNowUtc - 60 * day; t < kWatchNowUtc; t += day) {
    KivNetPack first = pack(ids, t), second = pack(ids, t + day);
    const std::vector<WatchQuote> a = ReadWatchQuotes(first), b = ReadWatchQuotes(second);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      const uint32_t fresh = NewAlertBits(b[i].quote.flags, a[i].quote.flags);
      if (a[i].quote.flags != 0 && fresh != 0 && b[i].quote.last > 0) return {t, t + day, a[i].stock, fresh};
    }
  }
  (void)fixture;
  return {};
}

TEST_F(MainWatchListTest, AlertsOnlyTheNewBitsFromTheSecondFillThatFindsAny) {
  auto pack = [this](const std::vector<StockId>& ids, int64_t t) { return QuotePack(ids, t); };
  const SignalStep step = FindSignalStep(*this, kWatched, pack);
  ASSERT_NE(step.stock, 0u) << "the model raises no bit over sixty days";
  CKivDesk_List_Zixuan3& list = OpenMain();
  server_.SetFixedNow(step.before);
  Forward(list, QuotePack(kWatched, step.before));  // finds bits: arms only
  Forward(list, QuotePack(kWatched, step.before));  // nothing new
  EXPECT_TRUE(alerts_.empty());
  server_.SetFixedNow(step.after);
  const KivNetPack after = QuotePack(kWatched, step.after);
  Forward(list, after);
  Pump();
  // Every row's new bits, the one found among them.
  KivNetPack first = QuotePack(kWatched, step.before), second(after);
  const std::vector<WatchQuote> a = ReadWatchQuotes(first), b = ReadWatchQuotes(second);
  std::vector<std::pair<StockId, uint32_t>> expected;
  for (size_t i = 0; i < b.size(); ++i) {
    const uint32_t fresh = NewAlertBits(b[i].quote.flags, a[i].quote.flags);
    if (fresh != 0 && b[i].quote.last > 0) expected.push_back({b[i].stock, fresh});
  }
  std::vector<std::pair<StockId, uint32_t>> got;
  for (const ReceivedAlert& alert : alerts_) got.push_back({alert.stock, alert.flags});
  EXPECT_EQ(got, expected);
  ASSERT_FALSE(alerts_.empty());
  StockRecord record{};
  ASSERT_TRUE(stocks_.Find(alerts_[0].stock, record));
  EXPECT_EQ(alerts_[0].name, record.name);
  // The same bits again: no alert.
  alerts_.clear();
  Forward(list, after);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(MainWatchListTest, StoresItsRowsAndShowsThemAtTheNextStart) {
  CKivDesk_List_Zixuan3& first = OpenMain();
  Forward(first, QuotePack(kWatched, NowUtc()));
  ASSERT_TRUE(WaitForFileWrites());
  ASSERT_TRUE(std::filesystem::is_regular_file(StoredRowsPath()));
  CloseMain();
  CKivDesk_List_Zixuan3& again = OpenMain();
  ASSERT_TRUE(PumpUntil([&] { return again.StoredReadsDone() == 1; }));  // the stored rows, before any forward
  EXPECT_FALSE(again.BusyBar()->IsWindowVisible());
  EXPECT_EQ(Codes(again), std::vector<std::string>({"600000", "000002", "300750"}));
}

TEST_F(MainWatchListTest, AStoreHeldByASlowDiskHoldsNeitherTheFillsNorTheStoredRows) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  ASSERT_TRUE(PumpUntil([&] { return list.StoredReadsDone() == 1; }));
  DiskGate gate;
  Forward(list, QuotePack(kWatched, NowUtc()));
  ASSERT_TRUE(gate.WaitForHeld(1));  // self.data at its fsync, for as long as the test looks
  // The list answers meanwhile: the next fill, and, with nobody logged in,
  // the rows stored last, read from the writer's bytes.
  Forward(list, QuotePack({kWatchSz000002}, NowUtc()));
  EXPECT_EQ(Codes(list), std::vector<std::string>({"000002"}));
  config_.SetServerTime(0);
  Forward(list, QuotePack(kWatched, NowUtc()));
  ASSERT_TRUE(PumpUntil([&] { return list.StoredReadsDone() == 2; }));
  EXPECT_EQ(Codes(list), std::vector<std::string>({"000002"}));
  EXPECT_EQ(gate.Held().size(), 1u);
  gate.Open();
  ASSERT_TRUE(WaitForFileWrites());
  KivNetPack stored;
  ASSERT_EQ(ListCacheFile(StoredRowsPath(), ListCacheLayout::Bare()).Read(stored), ListCacheResult::kLoaded);
  EXPECT_EQ(stored.GetRecordCount(), 1u);
}

struct DamageCase {
  std::string name;
  std::function<void(const std::string& path)> damage;
};

class MainWatchListDamageTest : public WatchListFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(MainWatchListDamageTest, ADamagedFileShowsNothingAndTheNextGoodFillReplacesIt) {
  CKivDesk_List_Zixuan3& first = OpenMain();
  Forward(first, QuotePack(kWatched, NowUtc()));
  CloseMain();
  ASSERT_TRUE(WaitForFileWrites());
  GetParam().damage(StoredRowsPath());
  CKivDesk_List_Zixuan3& again = OpenMain();
  ASSERT_TRUE(PumpUntil([&] { return again.StoredReadsDone() == 1; }));
  EXPECT_EQ(again.GetRowCount(), 0);
  Forward(again, QuotePack({kWatchSz000002}, NowUtc()));
  EXPECT_EQ(Codes(again), std::vector<std::string>({"000002"}));
  KivNetPack stored;
  ASSERT_EQ(ListCacheFile(StoredRowsPath(), ListCacheLayout::Bare()).Read(stored), ListCacheResult::kLoaded);
  EXPECT_EQ(stored.GetRecordCount(), 1u);
}

void Truncate(const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2); }
void Garble(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(300, '\x5A');
}
void Pad(const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::app) << "tail"; }

INSTANTIATE_TEST_SUITE_P(Files, MainWatchListDamageTest,
                         ::testing::Values(DamageCase{"Truncated", Truncate}, DamageCase{"Garbled", Garble},
                                           DamageCase{"Padded", Pad}),
                         CaseName());

TEST_F(MainWatchListTest, WithoutAServerTimeTheStoredRowsAreShownAgain) {
  CKivDesk_List_Zixuan3& first = OpenMain();
  Forward(first, QuotePack(kWatched, NowUtc()));
  config_.SetServerTime(0);
  Forward(first, QuotePack({kWatchSz000002}, NowUtc()));
  ASSERT_TRUE(PumpUntil([&] { return first.StoredReadsDone() == 2; }));  // read again, on a worker
  EXPECT_EQ(Codes(first), std::vector<std::string>({"600000", "000002", "300750"}));
  config_.SetServerTime(NowUtc());
  Forward(first, QuotePack({kWatchSz000002}, NowUtc()));
  EXPECT_EQ(Codes(first), std::vector<std::string>({"000002"}));
}

TEST_F(MainWatchListTest, DeleteSendsTheSelectedRowAndMinusOneWithoutOne) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  Forward(list, QuotePack(kWatched, NowUtc()));
  std::vector<std::string> items;
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& request) {
    CMenu* menu = CMenu::FromHandle(request.menu);
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
      std::string text;
      menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
      items.push_back(text);
    }
    return static_cast<int>(kWatchDeleteCommand);
  });
  const CPoint row = ToScreen(list, CPoint(100, list.HeaderHeight() + list.RowHeight() * 3 / 2));
  Screen().Click(row, 1);
  Pump();
  list.SetSelectedRow(2);
  clock_.Advance(1000);  // a second click, not a double click
  Screen().Click(row, 1);
  Pump();
  ui::SetPopupMenuAnswererForTesting(nullptr);
  EXPECT_EQ(items, std::vector<std::string>({"删除自选股", "删除自选股"}));
  EXPECT_EQ(deleted_, std::vector<int>({-1, 2}));
}

TEST_F(MainWatchListTest, AStorageRowNamesItsOwnStockOnAListSortedByChange) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  // Listed by their rise at this instant, the least first: a sort by 涨幅
  // moves them one way.
  std::vector<WatchQuote> risen = [&] {
    KivNetPack probe = QuotePack({kWatchChiNext, kWatchSz000002, kWatchSh600000}, NowUtc());
    return ReadWatchQuotes(probe);
  }();
  std::sort(risen.begin(), risen.end(), [](const WatchQuote& a, const WatchQuote& b) {
    return double(a.quote.change) / a.quote.previousClose < double(b.quote.change) / b.quote.previousClose;
  });
  const KivNetPack pack = QuotePack({risen[0].stock, risen[1].stock, risen[2].stock}, NowUtc());
  Forward(list, pack);
  KivNetPack copy(pack);
  const std::vector<WatchQuote> rows = ReadWatchQuotes(copy);
  // Sorted by 涨幅 one way and the other: the positions name other stocks
  // than the rows, the rows never.
  bool reordered = false;
  for (int direction = 0; direction < 2; ++direction) {
    list.SortByColumn(6);
    Pump();
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(list.StockAtRow(r), rows[static_cast<size_t>(r)].stock);
      reordered |= list.StockAtPosition(r) != list.StockAtRow(r);
    }
  }
  EXPECT_TRUE(reordered);
  EXPECT_EQ(list.StockAtRow(3), 0u);
  EXPECT_EQ(list.StockAtRow(-1), 0u);
}

TEST_F(MainWatchListTest, TheSelectionFollowsItsStockWhenTheRowsComeInAnotherOrder) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  ASSERT_TRUE(PumpUntil([&] { return list.StoredReadsDone() == 1; }));
  std::vector<StockId> stocks;
  for (const standin::Security& s : market_.GetUniverse().Securities()) {
    if (s.group == standin::SecurityGroup::kShShare && stocks.size() < 8) stocks.push_back(s.id);
  }
  ExpectSelectionFollowsItsStock(
      list, [&](const std::vector<StockId>& order) { Forward(list, QuotePack(order, NowUtc())); }, stocks);
}

// In the full window a click selects and a double click opens; in the
// compact window a click opens already (the side dialog below shows the
// stock), and a double click opens it once.
TEST_F(MainWatchListTest, ARowOpensOnADoubleClickAndInTheCompactWindowOnAClick) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  Forward(list, QuotePack(kWatched, NowUtc()));
  const struct {
    const char* name;
    int mode;
    int clicks;
    size_t opens;
  } cases[] = {{"full window, a click", 2, 1, 0},
               {"full window, a double click", 2, 2, 1},
               {"compact window, a click", 1, 1, 1},
               {"compact window, a double click", 1, 2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.PlacePane(c.mode, CRect(0, 0, 880, 400));
    Pump();
    opened_.clear();
    clock_.Advance(1000);  // not a double click with the case before
    const int y = list.HeaderHeight() + list.RowHeight() * 2 + list.RowHeight() / 2;  // the third row
    for (int click = 0; click < c.clicks; ++click) Screen().Click(ToScreen(list, CPoint(100, y)));
    Pump();
    ASSERT_EQ(opened_.size(), c.opens);
    for (const auto& open : opened_) {
      EXPECT_EQ(open.stock, list.StockAtPosition(2));
      EXPECT_EQ(open.origin, reinterpret_cast<LPARAM>(list.m_hWnd));
    }
  }
  // A click on the header sorts and opens nothing, in the compact window too.
  opened_.clear();
  clock_.Advance(1000);
  Screen().Click(ToScreen(list, CPoint(100, list.HeaderHeight() / 2)));
  Pump();
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MainWatchListTest, PlacementHidesOrShowsItAndKeepsTheShownFlag) {
  CKivDesk_List_Zixuan3& list = OpenMain();
  EXPECT_TRUE(list.IsShown());
  list.PlacePane(0, CRect(0, 0, 10, 10));
  EXPECT_FALSE(list.IsShown());
  EXPECT_FALSE(list.IsWindowVisible());
  list.PlacePane(2, CRect(10, 20, 610, 420));
  EXPECT_TRUE(list.IsShown());
  EXPECT_TRUE(list.IsWindowVisible());
  CRect placed;
  list.GetWindowRect(&placed);
  parent_->ScreenToClient(&placed);
  EXPECT_EQ(placed, CRect(10, 20, 610, 420));
}

}  // namespace
}  // namespace kiv::test::watch_main_test
