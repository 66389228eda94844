// docs/writing-a-window.md, "A new page number": the page the section
// follows, the value page, made as the main dialog makes every page: by the
// number, from its row of the seam's table, through its room's maker
// registered as the program's start-up registers it, with the terminal's
// resource table installed. The section's quotes are checked against the
// files by GuidePageTest; this builds what they say.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/maker/ListPageMaker.h"
#include "lists/value/KivDesk_Wnd_Value.h"
#include "res/ResourceTables.h"
#include "shell/plugins/DeskPageTable.h"
#include "tests/guide/ReferencePageSupport.h"

namespace kiv {
namespace test {
namespace {

class GuidePageNumberTest : public ReferencePageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ReferencePageFixture::SetUp());
    res::UseDeskResources();
    const ListServices services = Services();
    GetShellPlugins().page = [services](int page, const std::vector<UINT>& resources) {
      return MakeListPage(page, resources, services);
    };
  }
};

TEST_F(GuidePageNumberTest, ThePageIsMadeFromItsRowByItsRoomsMaker) {
  const DeskPageRow* row = DeskPageRowOf(kPageValue);
  ASSERT_NE(row, nullptr);
  const std::vector<UINT> resources(row->resources);
  ASSERT_EQ(resources.size(), 3u) << "a page of the lists' room: its strip's three skins";

  parent_ = Top("desk", CRect(40, 30, 40 + 900, 30 + 600));
  page_ = MakeDeskPage(kPageValue, resources);
  ASSERT_TRUE(
      page_->CreatePage(row->windowName, WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, row->controlId));
  EXPECT_NE(dynamic_cast<CKivDesk_Wnd_Value*>(page_.get()), nullptr) << "the room's maker answered the number";
  EXPECT_EQ(parent_->GetDlgItem(static_cast<int>(row->controlId)), &page_->Window());

  // The full form: the strip across the top in the row's skins, its chosen
  // item's accent line in the selected skin's colour.
  page_->PlacePane(2, CRect(0, 0, 880, 560));
  Pump();
  EXPECT_TRUE(page_->Window().IsWindowVisible());
  EXPECT_EQ(ClientPixel(page_->Window(), kPageTabItemWidth / 2, 0), SkinPixel(resources[1], 0, 0));
  // Hidden again by mode 0, as the dialog hides a page it leaves.
  page_->PlacePane(0, CRect(0, 0, 880, 560));
  Pump();
  EXPECT_FALSE(page_->Window().IsWindowVisible());
}

}  // namespace
}  // namespace test
}  // namespace kiv
