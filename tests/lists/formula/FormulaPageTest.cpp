// The formula-picking page against the stand-in's block port: the panel's
// buttons, the condition dialog run from it, and the result list's scans
// (rows, split replies, a silent server, a closed link, a bad reply).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/KivMessages.h"
#include "tests/lists/formula/FormulaPickingTestSupport.h"
#include "tools/standin/serve/BlockServer.h"

namespace kiv::test {
namespace {

constexpr uint32_t kMaBullMask = 0x10;  // MA线多头排列

// ClickButton runs the modal dialog from the driver. The lambda waits for the condition dialog,
// then chooses the name and presses OK on the UI thread. The scan then runs until Scanning()
// clears, and the rows shown must match the server's picks for the same mask.
TEST_F(FormulaPageTest, OkInTheDialogShowsTheStandinsPicksForTheChosenMask) {
  OpenPanel();
  const INT_PTR result = ClickButton(0, [&](ModalDriver& d) {
    const HWND dialog = WaitForConditions(d);
    ASSERT_NE(dialog, nullptr);
    d.OnUi([&] { ChooseAndPress(dialog, {"MA线多头排列"}, IDOK); });
  });
  // The button's click returns 0 even when OK starts a scan.
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(PumpUntil([&] { return !List().Scanning(); }));
  const std::vector<ExpectedRow> expected = ExpectedRows(kMaBullMask);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ShownRows(), expected);
  EXPECT_EQ(List().GetRowCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(List().ConditionMask(), kMaBullMask);
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(label_.Get(), "stand-in block");

  const auto logged = server_.Block().Requests();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].kind, kFormulaRequestKind);
  EXPECT_EQ(logged[0].subKind, kFormulaRequestSubKind);
  EXPECT_EQ(logged[0].key, kMaBullMask);  // selector 0: every market
}

// Cancel must leave no socket at all: the server accepted no connection and logged no request.
TEST_F(FormulaPageTest, CancelInTheDialogAsksNothing) {
  OpenPanel();
  ClickButton(0, [&](ModalDriver& d) {
    const HWND dialog = WaitForConditions(d);
    ASSERT_NE(dialog, nullptr);
    d.OnUi([&] { ChooseAndPress(dialog, {"放量上攻"}, IDCANCEL); });
  });
  EXPECT_FALSE(List().Scanning());
  EXPECT_EQ(FormulaResultList::RunningScans(), 0);
  EXPECT_EQ(server_.Block().AcceptedConnections(), 0u);
  EXPECT_TRUE(server_.Block().Requests().empty());
}

// A click on the second button leaves the active window unchanged, so no dialog opened, and no
// scan or connection started.
TEST_F(FormulaPageTest, TheManagementButtonOpensNothing) {
  OpenPanel();
  const HWND before = ::GetActiveWindow();
  CRect rect;
  panel_->Button(1)->GetWindowRect(&rect);
  Screen().Click(rect.CenterPoint());
  Pump();
  EXPECT_EQ(::GetActiveWindow(), before);
  EXPECT_FALSE(List().Scanning());
  EXPECT_EQ(server_.Block().AcceptedConnections(), 0u);
}

// The first picture starts at the button's top-left, so the two overlap. The hit test and the
// pixel comparison check that the button is drawn and hit on top.
TEST_F(FormulaPageTest, ButtonsLieAbovePicturesAndTheListBesideThem) {
  CKivDesk_Wnd_ZHXG& panel = OpenPanel();
  CRect button;
  panel.Button(0)->GetWindowRect(&button);
  CRect second;
  panel.Button(1)->GetWindowRect(&second);
  CRect picture;
  panel.Picture(0)->GetWindowRect(&picture);
  // 65 x 24: the face's width, the header bitmap's height; side by side.
  EXPECT_EQ(button.Size(), CSize(65, 24));
  EXPECT_EQ(second.left, button.right);
  EXPECT_EQ(picture.TopLeft(), button.TopLeft());
  EXPECT_EQ(picture.Size(), CSize(kFormulaPictureWidth, kFormulaPictureHeight));
  // Where the first picture and the button overlap, the button is seen.
  EXPECT_EQ(::WindowFromPoint(button.CenterPoint()), panel.Button(0)->m_hWnd);
  const CPoint inside = button.CenterPoint();
  EXPECT_NE(Screen().ScreenPixel(inside.x, inside.y - 8), Screen().ScreenPixel(inside.x + 300, inside.y + 60));
  CRect list;
  List().GetWindowRect(&list);
  CRect client;
  panel.GetWindowRect(&client);
  EXPECT_EQ(list.left, picture.right);
  EXPECT_EQ(list.top, button.bottom);
  EXPECT_EQ(list.BottomRight(), client.BottomRight());
}

// Mode 1 keeps the panel's rectangle and keeps it shown, while mode 0 hides it.
TEST_F(FormulaPageTest, PlacementModeOneChangesNothing) {
  CKivDesk_Wnd_ZHXG& panel = OpenPanel(CRect(10, 10, 610, 410));
  CRect before;
  panel.GetWindowRect(&before);
  panel.PlacePane(1, CRect(0, 0, 100, 100));
  Pump();
  CRect after;
  panel.GetWindowRect(&after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(panel.IsWindowVisible());
  EXPECT_TRUE(panel.IsShown());
  panel.PlacePane(0, CRect());
  EXPECT_FALSE(panel.IsWindowVisible());
  EXPECT_FALSE(panel.IsShown());
}

TEST_F(FormulaPageTest, ASplitReplyGivesTheSameRows) {
  OpenPanel();
  const std::vector<ExpectedRow> served = ServeFirstShares(30);
  server_.Block().SetMode(standin::BlockReplyMode::kSplit);
  Scan(kBearFormulaMask);
  EXPECT_EQ(ShownRows(), served);
}

// firstReadMs of 300 keeps the silent server's wait short. The first scan's override serves one
// row so that the failed second scan has rows it must keep.
TEST_F(FormulaPageTest, ASilentServerLeavesTheWindowWorkingThenFailsTheScan) {
  services_.timings.firstReadMs = 300;
  OpenPanel();
  // A first scan answered at once, so that there are rows to keep.
  server_.Block().SetOverride([](const standin::BlockRequestEntry&) {
    return standin::BuildBlockReply(std::string(16, '\0'), {{MakeStockId(600000, kMarketShanghai), u"鹏帆"}});
  });
  Scan(kMaBullMask);
  const std::vector<FormulaRow> shown = List().Rows();
  ASSERT_EQ(shown.size(), 1u);

  server_.Block().SetOverride(nullptr);
  server_.Block().SetMode(standin::BlockReplyMode::kSilent);
  ASSERT_TRUE(List().StartFormulaPicking(0x11000));
  EXPECT_TRUE(WaitCursorShown());
  // One scan at a time.
  EXPECT_FALSE(List().StartFormulaPicking(0x1));
  ASSERT_TRUE(server_.Block().WaitForRequests(2));
  // Meanwhile the UI thread handles timers and paints.
  TestWnd* ticker = Top("ticker", CRect(0, 0, 10, 10));
  ticker->SetTimer(1, 100, nullptr);
  clock_.Advance(100);
  // A change through the grid (one that moves nothing) asks for a picture.
  List().SetFrozenColumnCount(List().GetFrozenColumnCount());
  ASSERT_TRUE(List().IsDirty());
  List().Invalidate(FALSE);
  Pump();
  EXPECT_FALSE(Of("ticker", WM_TIMER).empty());
  EXPECT_FALSE(List().IsDirty());
  EXPECT_TRUE(List().Scanning());

  ASSERT_TRUE(PumpUntil([&] { return !List().Scanning(); }));
  EXPECT_FALSE(WaitCursorShown());
  ASSERT_EQ(List().Rows().size(), 1u);
  EXPECT_EQ(List().Rows()[0].stock, shown[0].stock);
  EXPECT_EQ(List().GetRowCount(), 1);
}

TEST_F(FormulaPageTest, AClosedLinkEndsTheScanAndKeepsTheRows) {
  OpenPanel();
  ServeFirstShares(5);
  Scan(kMaBullMask);
  const std::vector<ExpectedRow> shown = ShownRows();
  server_.Block().SetMode(standin::BlockReplyMode::kClose);
  Scan(kBearFormulaMask);
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(ShownRows(), shown);
}

// The count says 5 but only one stock id and eight 16-bit values follow, so reading the records
// runs past the bytes. The scan must fail with no rows and no wait cursor.
TEST_F(FormulaPageTest, ACountBeyondItsBytesFailsAndShowsNothing) {
  OpenPanel();
  server_.Block().SetOverride([](const standin::BlockRequestEntry&) {
    // Five records announced, one present.
    std::string raw(16, '\0');
    ByteWriter writer(&raw);
    writer.Be32(5).Be32(MakeStockId(600000, kMarketShanghai));
    for (int i = 0; i < 8; ++i) writer.Le16(0x41);
    const std::string body = standin::CompressBlockBody(raw);
    return standin::BuildRawBlockReply(uint32_t(body.size() + 8), uint32_t(raw.size()), body);
  });
  Scan(kMaBullMask);
  EXPECT_TRUE(ShownRows().empty());
  EXPECT_EQ(List().GetRowCount(), 0);
  EXPECT_FALSE(WaitCursorShown());
}

// The two clicks land 60 pixels into the first row of the rows area. The stock opens through the
// panel, and the origin is the list's window handle.
TEST_F(FormulaPageTest, ADoubleClickOnARowOpensItsStockThroughThePanel) {
  OpenPanel();
  ServeFirstShares(5);
  Scan(kMaBullMask);
  const std::vector<ExpectedRow> rows = ShownRows();
  ASSERT_FALSE(rows.empty());
  Pump();
  const CRect area = List().RowsArea();
  const CPoint point = ToScreen(List(), CPoint(area.left + 60, area.top + List().RowHeight() / 2));
  Screen().Click(point);
  Screen().Click(point);
  Pump();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].stock, rows[0].stock);
  EXPECT_EQ(opened_[0].origin, reinterpret_cast<LPARAM>(List().m_hWnd));
}

// A 160-pixel panel with 40 rows needs the vertical bar.
TEST_F(FormulaPageTest, TheWheelsScrollReachesTheListOnlyOverIt) {
  OpenPanel(CRect(0, 0, 600, 160));
  ServeFirstShares(40);
  Scan(kBearFormulaMask | kBullFormulaMask);
  Pump();
  ASSERT_TRUE(List().VerticalBarShown());
  const float top = List().VerticalPosition();
  CRect picture;
  panel_->Picture(2)->GetWindowRect(&picture);
  // As the main dialog posts a turn of the wheel towards the user.
  const auto post = [&](CPoint point) {
    // lParam packs y in the high word and x in the low, so a point (100, 50) gives 50 × 65536 +
    // 100 = 3276900. Only a point over the list scrolls it.
    panel_->PostMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 120), (static_cast<LPARAM>(point.y) << 16) + point.x);
    Pump();
  };
  post(picture.CenterPoint());
  EXPECT_EQ(List().VerticalPosition(), top);
  CRect list;
  List().GetWindowRect(&list);
  post(list.CenterPoint());
  EXPECT_NE(List().VerticalPosition(), top);
}

}  // namespace
}  // namespace kiv::test
