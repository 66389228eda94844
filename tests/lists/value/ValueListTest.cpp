// The value lists and their page: the rows of both layouts from a reply
// ("--" for a change at -100 %, scores below -100 floored except growth,
// the composite's two scales), rows kept or rebuilt by their count, the
// cache file read back at creation and a foreign one ignored and kept; the
// score bars by pixels (100 fills the frame, 50 half, 150 and -20 stay
// inside the cell, "--" shows only the row's background); and the page's
// placements and tabs.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/value/KivDesk_List_Value.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "lists/value/ScoreBar.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/ByteOrder.h"
#include "platform/sys/Files.h"
#include "shell/look/KivUiTheme.h"
#include "tests/lists/ListPageTestSupport.h"
#include "tests/support/DiskGate.h"

namespace kiv::test {
namespace {

// One row of a value reply: change is percent x 100 (123 shows "1.23", -10000 is -100 %), price is
// x 10000 (105000 shows "10.50"), and each score is x 100 (7550 shows "75.50"). The composite's
// scale depends on the layout, as the tests below show.
struct ValueRow {
  StockId id;
  const char* name;
  int32_t change;  // percent x 100
  int32_t price;   // x 10000
  int32_t scores[4];
  int32_t composite;
};

// Builds a reply whose one group holds a record for each row, with the record index as the last
// argument of every setter. Each row gets the same sector text. Each score goes into its own
// field, the four field ids in a row.
KivNetPack ValueReply(int32_t type, const std::vector<ValueRow>& rows) {
  KivNetPack group;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    const ValueRow& v = rows[i];
    group.SetInt32(static_cast<int32_t>(v.id), FIELD_STOCK_ID, r);
    char name[16] = {};
    // The name buffer starts zeroed and at most 15 bytes are copied, so the text stays terminated
    // and longer names are cut.
    std::strncpy(name, v.name, sizeof name - 1);
    group.SetText(name, sizeof name, 700000005, r);
    group.SetInt32(v.change, 300000074, r);
    group.SetInt32(v.price, FIELD_LAST_PRICE, r);
    for (int k = 0; k < 4; ++k) group.SetInt32(v.scores[k], 300000045 + k, r);
    char sector[16] = "银行";
    group.SetText(sector, sizeof sector, 700000017, r);
    group.SetInt32(v.composite, 300000049, r);
  }
  KivNetPack reply;
  // The group's id depends on the type: DT_VALUE gets one id and both other value types share the
  // other.
  reply.SetPack(group, type == DT_VALUE ? 100010035 : 100010052, 0);
  return reply;
}

// These two stocks sit on different markets; code 2 must show zero-padded as "000002".
const StockId kA = MakeStockId(600000, 1);
const StockId kB = MakeStockId(2, 2);

class ValueListTest : public ListPageTest {
 protected:
  void ClosePages() override {
    if (list_) list_->DestroyWindow();
    list_.reset();
  }
  CKivDesk_List_Value& Open(int32_t type, CRect rect = CRect(0, 0, 880, 400)) {
    // Unless a test sets served_, the three value types are passed to Unserved, so the rows come
    // from Feed or the cache file.
    if (!served_) Unserved({DT_VALUE, DT_VALUE_GOOD, DT_VALUE_RISK});
    list_ = std::make_unique<CKivDesk_List_Value>(Services(), type);
    EXPECT_TRUE(list_->CreateList("Kiv_List_Value0", WS_CHILD | WS_VISIBLE, rect, parent_, kIdcValueGood));
    PumpPendingMessages();
    return *list_;
  }
  void Feed(int32_t type, const std::vector<ValueRow>& rows) {
    KivNetPack reply = ValueReply(type, rows);
    const uint32_t t = static_cast<uint32_t>(type), extra = 0;
    // Calls the list's reply handler directly, with the type as the data type and no extra word.
    // The pump then lets what the fill posted reach the window before the test reads cells.
    EXPECT_TRUE(list_->ReplyHandler()(reply, t, extra));
    PumpPendingMessages();
  }
  KivListCell Cell(int row, int col) {
    KivListCell cell;
    // A missing cell fails the test but still returns a default cell, so the caller's own check
    // then reports the value.
    EXPECT_TRUE(list_->GetCellAt(row, col, &cell));
    return cell;
  }
  // The reply's rows are all in: the fill on the network thread sets the
  // count before the cells, and the last row's last cell after the rest.
  bool Filled(int rows) {
    KivListCell last;
    return list_->GetRowCount() == rows && list_->GetCellAt(rows - 1, list_->GetColumnCount() - 1, &last) &&
           last.kind == KivListCell::kFloat;
  }
  // The cache file lives in the data folder under a name chosen by the list for each type. The
  // cache test below relies on the names for GOOD and RISK differing.
  std::string CachePath(int32_t type) { return DataFolder() + "/" + CKivDesk_List_Value::CacheName(type); }

  std::unique_ptr<CKivDesk_List_Value> list_;
  bool served_ = false;  // the stand-in's own replies
};

TEST_F(ValueListTest, FillsTheShortLayoutAndShowsNoPriceAtMinus100Percent) {
  Open(DT_VALUE_GOOD);
  // Short layout, seven columns. Row B's change of -10000 is -100 %, so its price and change both
  // show "--" and its colour is the level one. The composite 8765 divides by 100 to "87.65"; 4000
  // gives "40.00".
  Feed(DT_VALUE_GOOD, {{kA, "鹏帆银行", 123, 105000, {}, 8765}, {kB, "苇坤A", -10000, 0, {}, 4000}});
  ASSERT_EQ(list_->GetRowCount(), 2);
  EXPECT_EQ(Shown(*list_, 1), (std::vector<std::string>{"600000", "000002"}));
  EXPECT_EQ(Shown(*list_, 3), (std::vector<std::string>{"10.50", "--"}));
  EXPECT_EQ(Shown(*list_, 4), (std::vector<std::string>{"1.23", "--"}));
  EXPECT_EQ(Shown(*list_, 6), (std::vector<std::string>{"87.65", "40.00"}));
  EXPECT_EQ(Cell(0, 3).colour, UiTheme().clrRise);
  EXPECT_EQ(Cell(1, 3).colour, UiTheme().clrLevel);
  // The composite column has a fixed grey whatever the value. The bar test draws its full bar in
  // the same grey.
  EXPECT_EQ(Cell(0, 6).colour, 0x888888u);
  EXPECT_EQ(Cell(0, 5).value, std::string("银行"));
  // Every column of a row, text or number, carries the row's stock.
  for (int col = 0; col < 7; ++col) EXPECT_EQ(Cell(1, col).stock, kB) << col;
}

TEST_F(ValueListTest, RankingFloorsScoresBelowMinus100ButGrowthAndScalesTheComposite) {
  Open(DT_VALUE);
  // Ranking layout, eleven columns. The scores land in columns 5 to 8. -10001 (-100.01) and -20000
  // show "0.00", but the third score, in column 7, keeps "-200.00". The composite 612345 divides
  // by 10000 to "61.23", not by 100.
  Feed(DT_VALUE, {{kA, "鹏帆银行", -50, 98000, {-10001, -20000, -20000, 7550}, 612345}});
  EXPECT_EQ(Shown(*list_, 4), (std::vector<std::string>{"-0.50"}));
  EXPECT_EQ(Shown(*list_, 5), (std::vector<std::string>{"0.00"}));
  EXPECT_EQ(Shown(*list_, 6), (std::vector<std::string>{"0.00"}));
  EXPECT_EQ(Shown(*list_, 7), (std::vector<std::string>{"-200.00"}));
  EXPECT_EQ(Shown(*list_, 8), (std::vector<std::string>{"75.50"}));
  EXPECT_EQ(Shown(*list_, 10), (std::vector<std::string>{"61.23"}));
  // A change of -0.50 takes the fall colour, and so does the unfloored -200 in column 7.
  EXPECT_EQ(Cell(0, 3).colour, UiTheme().clrFall);
  EXPECT_EQ(Cell(0, 5).colour, 0xF4E202u);
  EXPECT_EQ(Cell(0, 7).colour, UiTheme().clrFall);
}

TEST_F(ValueListTest, KeepsOrRebuildsRowsByTheirCountAndKeepsThemForAnEmptyReply) {
  Open(DT_VALUE_RISK);
  Feed(DT_VALUE_RISK, {{kA, "a", 100, 10000, {}, 100}, {kB, "b", 100, 10000, {}, 200}});
  list_->SetSelectedRow(1);
  // Same count, reversed order. The selected row 1 held kB, which now sits in row 0, so the
  // selection moves there.
  Feed(DT_VALUE_RISK, {{kB, "b", 100, 10000, {}, 300}, {kA, "a", 100, 10000, {}, 400}});
  // An equal count overwrites the cells in place; the selection follows its
  // stock to the row that holds it now.
  EXPECT_EQ(list_->GetSelectedRow(), 0);
  EXPECT_EQ(list_->GetSelectedStock(), kB);
  EXPECT_EQ(Shown(*list_, 6), (std::vector<std::string>{"3.00", "4.00"}));
  // One row instead of two rebuilds the list. kB is gone, so nothing stays selected.
  Feed(DT_VALUE_RISK, {{kA, "a", 100, 10000, {}, 500}});
  EXPECT_EQ(list_->GetSelectedRow(), -1) << "another count rebuilds the rows, without the selected stock";
  // An empty reply leaves the single row from the last fill in place.
  Feed(DT_VALUE_RISK, {});
  EXPECT_EQ(Shown(*list_, 6), (std::vector<std::string>{"5.00"}));
  // Another data type is not this list's, and a reply without the group
  // changes nothing.
  KivNetPack empty;
  const uint32_t other = DT_VALUE_GOOD, mine = DT_VALUE_RISK, extra = 0;
  // For another list's type the handler returns true and leaves the rows alone. For its own type,
  // a reply without the group returns false.
  EXPECT_TRUE(list_->ReplyHandler()(empty, other, extra));
  EXPECT_FALSE(list_->ReplyHandler()(empty, mine, extra));
  EXPECT_EQ(list_->GetRowCount(), 1);
}

TEST_F(ValueListTest, TheSelectionFollowsItsStockWhenAReplyMovesIt) {
  Open(DT_VALUE);
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(600100 + i, 1));
  // Eight stocks in one market; the shared helper feeds them in several orders through the lambda
  // and checks the selection each time.
  ExpectSelectionFollowsItsStock(
      *list_,
      [&](const std::vector<StockId>& order) {
        std::vector<ValueRow> rows;
        for (StockId id : order) rows.push_back({id, "a", 100, 10000, {10, 20, 30, 40}, 100});
        Feed(DT_VALUE, rows);
      },
      stocks);
}

TEST_F(ValueListTest, ShowsTheCachedReplyAtCreationAndIgnoresAForeignFile) {
  Open(DT_VALUE_GOOD);
  Feed(DT_VALUE_GOOD, {{kA, "a", 100, 10000, {}, 100}, {kB, "b", 100, 10000, {}, 200}});
  // The cache is written off the UI thread, so the test waits before reading the file.
  ASSERT_TRUE(WaitForFileWrites());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(NativePath(CachePath(DT_VALUE_GOOD)), &bytes));
  // The file's first four bytes, little-endian, hold the data type it was written for.
  EXPECT_EQ(LoadLe32(reinterpret_cast<const unsigned char*>(bytes.data())), uint32_t(DT_VALUE_GOOD));
  ClosePages();
  Open(DT_VALUE_GOOD);
  // A fresh list of the same type loads the file on a worker. CacheLoadsDone counts finished
  // loads, so the rows must be in once it reaches 1.
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 1; }));  // read on a worker
  EXPECT_EQ(list_->GetRowCount(), 2) << "the cached rows before any reply";
  ClosePages();

  // The same bytes under another list's name: its lead word is foreign.
  ASSERT_TRUE(ReplaceFileAtomically(NativePath(CachePath(DT_VALUE_RISK)), bytes, 0644));
  Open(DT_VALUE_RISK);
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 1; }));
  EXPECT_EQ(list_->GetRowCount(), 0);
  std::string kept;
  EXPECT_TRUE(ReadWholeFile(NativePath(CachePath(DT_VALUE_RISK)), &kept)) << "a foreign file is kept";
  EXPECT_EQ(kept, bytes);
}

TEST_F(ValueListTest, ShowsTheStandinsBestHundredAndItsRanking) {
  // With served_ set, Open skips Unserved and the replies arrive without Feed.
  served_ = true;
  Open(DT_VALUE_GOOD);
  // The short list is full once it holds 100 rows and the last cell of the last row is a number.
  ASSERT_TRUE(PumpUntil([&] { return Filled(100); }));
  KivListCell composite;
  ASSERT_TRUE(list_->GetCellAt(0, CKivDesk_List_Value::kComposite, &composite));
  EXPECT_GT(composite.Float(), 50.0f) << "the best rated first, on a 0..100 scale";
  EXPECT_LE(composite.Float(), 100.0f);
  ClosePages();
  Open(DT_VALUE);
  // The ranking holds more than 100 rows. Its first row's composite matches the short list's first
  // within 0.01, though the two layouts scale the raw value differently.
  ASSERT_TRUE(PumpUntil([&] { return list_->GetRowCount() > 100 && Filled(list_->GetRowCount()); }));
  KivListCell top;
  ASSERT_TRUE(list_->GetCellAt(0, CKivDesk_List_Value::kRankComposite, &top));
  EXPECT_NEAR(top.Float(), composite.Float(), 0.01f) << "one composite, two scales";
}

// --- Score bars --------------------------------------------------------------

class ScoreBarCanvas {
 public:
  // A memory DC with its own bitmap, filled with kBack, so any pixel DrawScoreBar touches differs
  // from the background.
  ScoreBarCanvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    old_ = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, kBack);
  }
  // The old bitmap goes back into the DC before the members are destroyed, so the bitmap is no
  // longer selected when it is deleted.
  ~ScoreBarCanvas() { dc.SelectObject(old_); }
  static constexpr COLORREF kBack = 0x0F0F0F;
  CDC dc;
  CBitmap bitmap;

 private:
  CBitmap* old_ = nullptr;
};

struct BarCase {
  const char* name;
  float value;
  int filled;  // pixels of the 88-pixel inner width
};

TEST(ScoreBarTest, FillsItsShareOfTheFrameAndNeverLeavesTheCell) {
  // A cell 100 x 20 at (10, 5): frame 90 x 12 from x 15, inner 88 x 10.
  const CRect cell(10, 5, 110, 25);
  // The fill is the value's share of 88 pixels: 50 gives 88 x 50 / 100 = 44. Values above 100 are
  // held to 88 and values below 0 to 0.
  const BarCase cases[] = {
      {"100 fills the frame", 100.0f, 88}, {"50 half", 50.0f, 44},           {"0 nothing", 0.0f, 0},
      {"150 stays inside", 150.0f, 88},    {"-20 fills nothing", -20.0f, 0},
  };
  for (const BarCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreBarCanvas canvas(140, 40);
    DrawScoreBar(canvas.dc, cell, c.value, 0x0000FF, 12);
    EXPECT_EQ(canvas.dc.GetPixel(15, 9), kScoreBarFrame) << "frame's top left";
    EXPECT_EQ(canvas.dc.GetPixel(104, 20), kScoreBarFrame) << "frame's bottom right";
    int filled = 0;
    // Counts bar-coloured pixels along one row inside the frame, across the whole canvas, so a
    // fill spilling past the frame would be counted too.
    for (int x = 0; x < 140; ++x) filled += canvas.dc.GetPixel(x, 15) == 0x0000FF;
    EXPECT_EQ(filled, c.filled);
    // Nothing outside the cell's inset rectangle.
    for (int x = 0; x < 140; ++x) {
      for (int y = 0; y < 40; ++y) {
        // The skipped rectangle is the frame, x 15 to 104 and y 9 to 20, matching the two corner
        // pixels checked above.
        if (x >= 15 && x < 105 && y >= 9 && y < 21) continue;
        ASSERT_EQ(canvas.dc.GetPixel(x, y), ScoreBarCanvas::kBack) << x << "," << y;
      }
    }
  }
}

TEST_F(ValueListTest, DrawsScoreColumnsAsBarsAndADashAsBackgroundOnly) {
  Open(DT_VALUE_GOOD, CRect(0, 0, 700, 200));
  // A composite of 10000 is 100.00, so both rows would draw a full bar. Row 1's cell is then
  // replaced by a "--" text cell in blue.
  Feed(DT_VALUE_GOOD, {{kA, "a", 100, 10000, {}, 10000}, {kB, "b", 100, 10000, {}, 10000}});
  KivListCell dash;
  dash.SetText("--");
  dash.SetFormat("%s");
  dash.colour = 0x0000FF;
  list_->SetCell(1, CKivDesk_List_Value::kComposite, dash);
  list_->Invalidate(FALSE);
  Pump();
  // Only the composite column, index 6 here, draws bars; the sector column beside it does not.
  EXPECT_TRUE(list_->IsBarColumn(6));
  EXPECT_FALSE(list_->IsBarColumn(5));
  // Column 6 is the last: from the sum of the others to the grid's right.
  int left = 2;
  for (int c = 0; c < 6; ++c) left += list_->GetColumnWidth(c);
  const int right = left + list_->GetColumnWidth(6);
  // The middle line of the first data row, just below the header.
  const int row0 = list_->HeaderHeight() + list_->RowHeight() / 2;
  const int row1 = row0 + list_->RowHeight();
  EXPECT_TRUE(Shows(*list_, CRect(left, row0, right, row0 + 1), 0x888888)) << "the full bar";
  EXPECT_TRUE(Shows(*list_, CRect(left, row0 - list_->RowHeight() / 2 + 1, right, row0 + list_->RowHeight() / 2),
                    kScoreBarFrame));
  // The dash row shows neither blue text nor a bar frame, only its background.
  EXPECT_FALSE(Shows(*list_, CRect(left, row1, right, row1 + 1), 0x0000FF)) << "no text, no bar";
  EXPECT_FALSE(Shows(*list_, CRect(left + 6, row1 - 2, right - 6, row1 + 2), kScoreBarFrame));
}

// --- The page ------------------------------------------------------------------

class ValuePageTest : public ListPageTest {
 protected:
  void ClosePages() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
  }
  CKivDesk_Wnd_Value& Open() {
    Unserved({DT_VALUE, DT_VALUE_GOOD, DT_VALUE_RISK});
    page_ = std::make_unique<CKivDesk_Wnd_Value>(kPageSkins, Services());
    OpenPage(*page_, "CKivDesk_Wnd_Value", 167);
    return *page_;
  }
  std::unique_ptr<CKivDesk_Wnd_Value> page_;
};

TEST_F(ValuePageTest, CompactShowsOnlyTheBestRatedAndFullTheSelectedTab) {
  CKivDesk_Wnd_Value& page = Open();
  // Mode 1 is the compact pane: only the best-rated list shows, across the full 400 pixels,
  // without the tab strip.
  page.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_TRUE(Visible(page.List(0)));
  EXPECT_FALSE(Visible(page.List(1)));
  EXPECT_FALSE(Visible(page.List(2)));
  EXPECT_FALSE(Visible(page.Tab()));
  CRect client;
  page.List(0)->GetClientRect(&client);
  EXPECT_EQ(client.Width(), 400);
  EXPECT_TRUE(page.List(0)->IsShown());
  // Hiding a list also clears its shown flag.
  EXPECT_FALSE(page.List(1)->IsShown()) << "a hidden list asks for nothing";

  // Mode 2 shows the tab strip and the first two lists side by side, the second starting one pixel
  // to the right of the first one's edge.
  page.PlacePane(2, CRect(0, 0, 880, 560));
  Pump();
  EXPECT_TRUE(Visible(page.Tab()));
  EXPECT_TRUE(Visible(page.List(0)));
  EXPECT_TRUE(Visible(page.List(1)));
  EXPECT_FALSE(Visible(page.List(2)));
  CRect left, right;
  page.List(0)->GetWindowRect(&left);
  page.List(1)->GetWindowRect(&right);
  EXPECT_EQ(right.left, left.right + 1);
  // The caption band: black between the strip and the lists.
  EXPECT_EQ(Pixel(page, 300, page.TabHeight() + kValueCaptionBand / 2), 0x000000u);
  EXPECT_TRUE(Shows(page, CRect(10, page.TabHeight(), 120, page.TabHeight() + kValueCaptionBand), 0xAAAAAA))
      << "价值优秀";

  // Selecting tab item 1 swaps both lists for the third, the ranking with eleven columns.
  page.PostMessage(WM_KIV_SELECT, kIdcValueTab, 1);
  Pump();
  EXPECT_FALSE(Visible(page.List(0)));
  EXPECT_FALSE(Visible(page.List(1)));
  EXPECT_TRUE(Visible(page.List(2)));
  EXPECT_EQ(page.List(2)->GetColumnCount(), 11);
  // Neither message changes anything: item 2 has no caption and 999 is not the tab's id, so item 1
  // stays selected and the third list stays shown.
  page.PostMessage(WM_KIV_SELECT, kIdcValueTab, 2);  // the item without caption
  page.PostMessage(WM_KIV_SELECT, 999, 0);           // another control's
  Pump();
  EXPECT_TRUE(Visible(page.List(2)));
  EXPECT_EQ(page.Tab()->GetCurSel(), 1);
}

TEST_F(ValuePageTest, HandsAListsOpenedStockToTheMainWindow) {
  CKivDesk_Wnd_Value& page = Open();
  // PostOwned hands a heap StockId with the message. The page passes that stock and the message's
  // 1234 on to the main window, which records them in opened_.
  PostOwned(page.m_hWnd, WM_KIV_OPEN_STOCK, std::make_unique<StockId>(kA), 1234);
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, kA);
  EXPECT_EQ(opened_[0].origin, 1234);
}

}  // namespace
}  // namespace kiv::test
