// A sector's member grid in the running program, as a user meets it: in
// the maximised window, 880001 typed in the stock search and Enter show the
// sector's chart with its members listed at the right, prices and changes
// in the rise and fall colours on the grid's dark stripes. A click on the
// "涨幅" header sorts with a red "↓", a second with a green "↑"; a
// double-click on the top row opens that member, and Page Down the next one
// in the order shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/IndustryMembers.h"
#include "net/DataTypes.h"
#include "net/NetService.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

constexpr StockId kSector = MakeStockId(880001, kMarketFourthBoard);
constexpr COLORREF kGridHeader = 0x000000;
constexpr COLORREF kGridEvenRow = 0x0F0F0F;
constexpr COLORREF kGridOddRow = 0x181818;
constexpr COLORREF kGridSelected = 0x333333;
constexpr COLORREF kDescendingMark = 0x0000E2;
constexpr COLORREF kAscendingMark = 0x2BA631;
constexpr int kGridScrollBar = 10;

class DeskSectorGridScreenTest : public DeskDrawnTest {
 protected:
  void SetUp() override {
    DeskDrawnTest::SetUp();
    if (IsSkipped()) return;
    grid_ = DeskViewOnScreen(DeskViewLayout(kSector, 0).children[kViewIndustryList].rect);
    int height = 0;
    DeskTextWidth(UiTheme().lfNormal, "国", &height);
    rowHeight_ = height + 5;
    headerHeight_ = rowHeight_ + 5;
  }

  // The members of the sector as the stand-in serves them.
  void FetchMembers() {
    CNetService net{NetTimings::Fast()};
    ASSERT_TRUE(net.AddServer("127.0.0.1", standin_.MarketPort(), "test"));
    std::atomic<bool> done{false};
    std::mutex mutex;
    ASSERT_TRUE(net.RequestStockIndustry(
        [&](KivNetPack& reply, const uint32_t&, const uint32_t&) {
          KivNetPack nested;
          std::lock_guard<std::mutex> hold(mutex);
          DecodeIndustryMembers(reply, &nested, &members_);
          done = true;
          return true;
        },
        kSector, 0, 200));
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }, std::chrono::seconds(60)));
    net.Shutdown();
    std::lock_guard<std::mutex> hold(mutex);
    ASSERT_GT(members_.size(), 3u);
  }
  // The codes of the members whose change is the k-th smallest.
  std::set<int32_t> WithKthSmallestChange(size_t k) const {
    std::vector<int32_t> changes;
    for (const IndustryMember& m : members_) changes.push_back(m.change);
    std::sort(changes.begin(), changes.end());
    std::set<int32_t> codes;
    for (const IndustryMember& m : members_) {
      if (m.change == changes[k]) codes.insert(StockCode(m.stock));
    }
    return codes;
  }
  // The codes the program asked bars or quotes of since the requests were
  // last cleared.
  std::set<int32_t> CodesAsked() const {
    std::set<int32_t> codes;
    for (const standin::LoggedRequest& r : standin_.Requests()) {
      KivNetPack payload(r.payload);
      const auto stock = static_cast<StockId>(payload.GetInt32(FIELD_STOCK_ID, 0));
      if (stock != 0 && stock != kSector) codes.insert(StockCode(stock));
    }
    return codes;
  }
  static bool AnyOf(const std::set<int32_t>& asked, const std::set<int32_t>& wanted, int32_t* which) {
    for (int32_t code : wanted) {
      if (asked.count(code)) {
        *which = code;
        return true;
      }
    }
    return false;
  }

  CRect Header() const { return CRect(grid_.left, grid_.top, grid_.right, grid_.top + headerHeight_); }
  // The "涨幅" header: the last column, which auto-fit stretches to the
  // scroll bar.
  CPoint ChangeHeader() const { return CPoint(grid_.right - kGridScrollBar - 25, grid_.top + headerHeight_ / 2); }
  CRect ChangeHeaderBox() const {
    return CRect(grid_.right - kGridScrollBar - 90, grid_.top + 1, grid_.right - kGridScrollBar - 1,
                 grid_.top + headerHeight_ - 1);
  }
  // A point of the row shown at this place from the top, left of its text.
  CPoint RowPoint(int shown) const {
    return CPoint(grid_.left + 4, grid_.top + headerHeight_ + shown * rowHeight_ + rowHeight_ / 2);
  }
  void ClickAt(CPoint p, const std::string& click = "click 1") {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + click));
  }

  CRect grid_;
  int rowHeight_ = 0;
  int headerHeight_ = 0;
  std::vector<IndustryMember> members_;
};

TEST_F(DeskSectorGridScreenTest, ListsSortsOpensAndStepsThroughASectorsMembers) {
  ASSERT_NO_FATAL_FAILURE(FetchMembers());
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "sector");
  // The search copies the stock table as it opens: the sector must be in it
  // before the first key, so wait for the table's reply to be stored, not
  // only asked for.
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileBytes(folder_.File("Data/market.dat")).empty(); })) << Output("desk.out");

  // 880001 through the search: the sector's chart and its member grid.
  ASSERT_TRUE(Xdo("type --delay 60 880001"));
  Screenshot shot;
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return SearchShown(s); }, &shot, "sector-search"))
      << Output("desk.out");
  ASSERT_TRUE(Xdo("key Return"));
  const CRect rows(grid_.left + 2, grid_.top + headerHeight_, grid_.right - kGridScrollBar - 2, grid_.bottom - 2);
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return s.Pixel(RowPoint(0).x, RowPoint(0).y) == kGridEvenRow &&
               s.Pixel(RowPoint(1).x, RowPoint(1).y) == kGridOddRow &&
               DeskColourCount(s, rows, UiTheme().clrRise) + DeskColourCount(s, rows, UiTheme().clrFall) > 100;
      },
      &shot, "sector-grid"))
      << Output("desk.out");
  EXPECT_EQ(shot.Pixel(grid_.left + 4, grid_.top + 3), kGridHeader);
  EXPECT_EQ(DeskColourCount(shot, ChangeHeaderBox(), kDescendingMark), 0);
  EXPECT_EQ(DeskColourCount(shot, ChangeHeaderBox(), kAscendingMark), 0);

  // "涨幅": the greatest change on top with a red "↓", then the smallest
  // with a green "↑".
  ClickAt(ChangeHeader());
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) { return DeskColourCount(s, ChangeHeaderBox(), kDescendingMark) > 20; }, &shot,
      "sector-descending"));
  ClickAt(ChangeHeader());
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return DeskColourCount(s, ChangeHeaderBox(), kAscendingMark) > 20 &&
               DeskColourCount(s, ChangeHeaderBox(), kDescendingMark) == 0;
      },
      &shot, "sector-ascending"));

  // The top row selected, then opened by a double-click: the member with
  // the smallest change.
  standin_.ClearRequests();
  ClickAt(RowPoint(0));
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& s) { return s.Pixel(RowPoint(0).x, RowPoint(0).y) == kGridSelected; },
                         &shot, "sector-selected"));
  ClickAt(RowPoint(0), "click --repeat 2 --delay 80 1");
  int32_t first = 0;
  ASSERT_TRUE(WaitUntil([&] { return AnyOf(CodesAsked(), WithKthSmallestChange(0), &first); })) << Output("desk.out");

  // Page Down: the next member in the order shown.
  standin_.ClearRequests();
  ASSERT_TRUE(Xdo("key Next"));
  int32_t second = 0;
  std::set<int32_t> next = WithKthSmallestChange(1);
  next.erase(first);
  EXPECT_TRUE(WaitUntil([&] { return AnyOf(CodesAsked(), next, &second); })) << Output("desk.out");
  EXPECT_NE(second, first);

  ASSERT_NO_FATAL_FAILURE(CloseMaximised(*desk, "desk.out"));
}

}  // namespace
}  // namespace kiv::test
