// The investment page, headless: its three bands by pixels, the labels, the
// message for a missing title bitmap, and a resize drawn at the new size.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "lists/ListIds.h"
#include "lists/invest/KivDesk_Wnd_Invesment.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceTables.h"
#include "tests/lists/GridTestSupport.h"

namespace kiv::test {
namespace {

// The terminal's table without some of its bitmaps.
class TableWithout : public gdi::ResourceTable {
 public:
  explicit TableWithout(std::set<UINT> missing) : missing_(std::move(missing)) {}
  std::shared_ptr<gdi::Surface> LoadBitmap(UINT id) const override {
    return missing_.count(id) ? nullptr : res::DeskResources().LoadBitmap(id);
  }
  bool BitmapSize(UINT id, SIZE* size) const override {
    return !missing_.count(id) && res::DeskResources().BitmapSize(id, size);
  }
  std::shared_ptr<gdi::Surface> LoadIcon(UINT id, int size) const override {
    return res::DeskResources().LoadIcon(id, size);
  }
  gdi::CursorImage LoadCursor(UINT id) const override { return res::DeskResources().LoadCursor(id); }
  bool LoadString(UINT id, std::string* text) const override { return res::DeskResources().LoadString(id, text); }

 private:
  std::set<UINT> missing_;
};

class InvestmentPageTest : public GridTest {
 protected:
  void TearDown() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
    ui::SetMessageBoxAnswererForTesting(nullptr);
    GridTest::TearDown();
  }
  CKivDesk_Wnd_Invesment& Open(CRect rect) {
    page_ = std::make_unique<CKivDesk_Wnd_Invesment>();
    EXPECT_TRUE(page_->CreatePage("CKivDesk_Wnd_Invesment", WS_CHILD | WS_VISIBLE, rect, parent_, 70001));
    Pump();
    return *page_;
  }
  // Title bitmap 291's size: it sets every band's strip and first rule.
  static CSize TitleSize() {
    SIZE size{};
    EXPECT_TRUE(res::DeskResources().BitmapSize(kIdbInvestTitleFirst, &size));
    return CSize(size.cx, size.cy);
  }

  std::unique_ptr<CKivDesk_Wnd_Invesment> page_;
};

TEST_F(InvestmentPageTest, DrawsThreeBandsWithTheirStripsRulesAndLabels) {
  CKivDesk_Wnd_Invesment& page = Open(CRect(0, 0, 600, 450));
  ASSERT_TRUE(page.ResourcesLoaded());
  const CSize title = TitleSize();
  const int h1 = title.cy;
  const int t1 = 450 / 3;
  const int t2 = 2 * 450 / 3;
  const int x = title.cx + 20;  // right of the title bitmaps
  for (int top : {0, t1, t2}) {
    EXPECT_EQ(Pixel(page, x, top + 1), CKivDesk_Wnd_Invesment::kTitleStrip) << top;
    EXPECT_EQ(Pixel(page, 599, top + h1 - 2), CKivDesk_Wnd_Invesment::kTitleStrip) << top;
  }
  for (int y : {h1, t1 - 1, t1 + h1, t2 - 1, t2 + h1}) {
    EXPECT_EQ(Pixel(page, 0, y), CKivDesk_Wnd_Invesment::kRule) << y;
    EXPECT_EQ(Pixel(page, 599, y), CKivDesk_Wnd_Invesment::kRule) << y;
  }
  EXPECT_EQ(Pixel(page, 599, t1 - 5), CKivDesk_Wnd_Invesment::kBackground);
  // The labels start at 1.5 x h1, the first of each band two title
  // heights below its top.
  const int left = h1 * 3 / 2;
  for (int top : {2 * h1, t1 + 2 * h1 + 1, t2 + 2 * h1 + 1}) {
    EXPECT_TRUE(Shows(page, CRect(left, top, left + 120, top + 30), CKivDesk_Wnd_Invesment::kLabel)) << top;
    EXPECT_FALSE(Shows(page, CRect(0, top, left - 1, top + 30), CKivDesk_Wnd_Invesment::kLabel)) << top;
  }
}

TEST_F(InvestmentPageTest, AMissingTitleBitmapIsToldAndThePageIsMadeAnyway) {
  TableWithout table({kIdbInvestTitleFirst});
  gdi::SetResourceTable(&table);
  std::vector<ui::MessageBoxRequest> boxes;
  ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest& box) {
    boxes.push_back(box);
    return IDOK;
  });
  UiTheme().strMsgCaption = "翠溪证券";
  CKivDesk_Wnd_Invesment& page = Open(CRect(0, 0, 600, 450));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "程序资源错误!");
  EXPECT_EQ(boxes[0].caption, "翠溪证券");
  EXPECT_EQ(boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(::IsWindow(page.m_hWnd));
  EXPECT_FALSE(page.ResourcesLoaded());
  // It draws with what it has: the background and, without 291's height,
  // the rules at the bands' edges.
  EXPECT_EQ(Pixel(page, 300, 100), CKivDesk_Wnd_Invesment::kBackground);
  EXPECT_EQ(Pixel(page, 300, 150 - 1), CKivDesk_Wnd_Invesment::kRule);
  res::UseDeskResources();
}

TEST_F(InvestmentPageTest, AResizeDrawsThePanelAgainAtTheNewSize) {
  CKivDesk_Wnd_Invesment& page = Open(CRect(0, 0, 400, 300));
  EXPECT_EQ(page.DrawnSize(), CSize(400, 300));
  page.MoveWindow(CRect(0, 0, 800, 600));
  Pump();
  EXPECT_EQ(page.DrawnSize(), CSize(800, 600));
  const int h1 = TitleSize().cy;
  // The second band's strip and rule where the new size puts them.
  EXPECT_EQ(Pixel(page, 790, 200 + 1), CKivDesk_Wnd_Invesment::kTitleStrip);
  EXPECT_EQ(Pixel(page, 790, 400 + h1), CKivDesk_Wnd_Invesment::kRule);
  EXPECT_EQ(Pixel(page, 790, 590), CKivDesk_Wnd_Invesment::kBackground);
}

}  // namespace
}  // namespace kiv::test
