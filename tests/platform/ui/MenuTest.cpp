/*
 * Tests the popup menu by calling TrackPopupMenu while a scripted answerer runs with the menu
 * window on screen. Each test installs the answerer through SetPopupMenuAnswererForTesting; it can
 * inspect the popup, send mouse and key input through Screen(), and return a command id, and what
 * it returns or chooses becomes the result. The fixture builds one six-item menu: a plain item, a
 * separator, a grayed item, an item with accelerator text, a sub-menu and a close item. ItemPoint
 * mirrors that layout with fixed row heights, and TearDown clears the answerer, so no lambda
 * outlives the locals it captured. The tests cover returned and posted commands, WM_INITMENUPOPUP,
 * placement inside the work area, mouse and key navigation, mnemonics, focus afterwards, item
 * edits, and menus loaded from a program's ResourceTable.
 */
#include "platform/ui/Menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Resources.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/UiTypes.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace kiv {
namespace test {
namespace {

// Command ids of the fixture menu; kDeep is the only item in the sub-menu.
enum : UINT { kOpen = 501, kSave = 502, kGray = 503, kDeep = 504, kClose = 505 };

class MenuTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner_ = Top("owner", CRect(0, 0, 600, 500));
    // The sub-menu is made with the raw API and appended as a popup item, so menu_ owns it and
    // destroys it along with itself.
    sub_ = ::CreatePopupMenu();
    ::AppendMenu(sub_, MF_STRING, kDeep, "深处");
    menu_.CreatePopupMenu();
    menu_.AppendMenu(MF_STRING, kOpen, "打开(&O)");
    menu_.AppendMenu(MF_SEPARATOR);
    menu_.AppendMenu(MF_STRING | MF_GRAYED, kGray, "灰");
    menu_.AppendMenu(MF_STRING, kSave, "保存\tCtrl+S");
    menu_.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), "更多");
    menu_.AppendMenu(MF_STRING, kClose, "关闭");
  }
  void TearDown() override {
    ui::SetPopupMenuAnswererForTesting(nullptr);
    WindowTest::TearDown();
  }
  // The screen point in the middle of item index of a shown menu window.
  static CPoint ItemPoint(HWND popup, int index) {
    CRect r;
    ::GetWindowRect(popup, &r);
    int y = r.top + 1;
    // Row heights in pixels, 22 for a text item and 7 for the separator, which must match the
    // menu's layout. For index 3, y = top + 1 + 22 + 7 + 22 = top + 52, and the point returned is
    // (left + 30, top + 63).
    const int heights[] = {22, 7, 22, 22, 22, 22};
    for (int i = 0; i < index; ++i) y += heights[i];
    return CPoint(r.left + 30, y + 11);
  }
  // Anchors the menu at screen point (100, 100); by default TPM_RETURNCMD makes the chosen command
  // the return value.
  int Track(UINT flags = TPM_RETURNCMD) { return menu_.TrackPopupMenu(flags, 100, 100, owner_); }

  TestWnd* owner_ = nullptr;
  HMENU sub_ = nullptr;
  CMenu menu_;
};

TEST_F(MenuTest, ScriptedAnswerIsReturnedOrPostedAsACommand) {
  bool shown = false;
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
    shown = ::IsWindowVisible(r.popup) && r.owner == owner_->m_hWnd && r.menu == menu_.m_hMenu;
    return static_cast<int>(kSave);
  });
  // With TPM_RETURNCMD the command is returned and nothing is posted to the owner.
  EXPECT_EQ(Track(), static_cast<int>(kSave));
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Of("owner", WM_COMMAND).empty());

  // Without TPM_RETURNCMD, Track returns TRUE and posts the command to the owner as WM_COMMAND,
  // which becomes visible only after Pump.
  EXPECT_EQ(Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON), TRUE);
  Pump();
  auto commands = Of("owner", WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), kSave);

  // Each Track sends the owner one WM_INITMENUPOPUP, whose wParam is the menu being opened.
  ASSERT_EQ(Of("owner", WM_INITMENUPOPUP).size(), 2u);
  EXPECT_EQ(Of("owner", WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(menu_.m_hMenu));
}

TEST_F(MenuTest, ScriptedAnswersThatNameNoEnabledCommandDismiss) {
  // A grayed item, an unknown id and -1 all dismiss the menu with 0; kDeep is enabled in the
  // sub-menu, so it is returned.
  for (int answer : {static_cast<int>(kGray), 9999, -1, static_cast<int>(kDeep)}) {
    ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest&) { return answer; });
    EXPECT_EQ(Track(), answer == static_cast<int>(kDeep) ? static_cast<int>(kDeep) : 0) << answer;
  }
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest&) { return static_cast<int>(kGray); });
  // Without TPM_RETURNCMD, an answer that names no enabled item makes Track return FALSE and post
  // nothing.
  EXPECT_EQ(Track(0), FALSE);
  Pump();
  EXPECT_TRUE(Of("owner", WM_COMMAND).empty());
}

TEST_F(MenuTest, OwnerCanCheckAndGrayItemsWhenTheMenuOpens) {
  // The owner's hook runs on WM_INITMENUPOPUP before the answer is checked, so graying kSave there
  // turns the answer kSave into a dismissal; returning false leaves the message to normal
  // handling.
  owner_->hook = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
    if (msg == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == menu_.m_hMenu) {
      ::CheckMenuItem(menu_, kOpen, MF_BYCOMMAND | MF_CHECKED);
      ::EnableMenuItem(menu_, kSave, MF_BYCOMMAND | MF_GRAYED);
    }
    return false;
  };
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest&) { return static_cast<int>(kSave); });
  EXPECT_EQ(Track(), 0) << "grayed by the owner";
  EXPECT_EQ(menu_.GetMenuState(kOpen, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
}

TEST_F(MenuTest, MouseChoosesEnabledItemsOnly) {
  struct Case {
    const char* name;
    std::vector<int> clicks;  // item indexes; -1 a point outside the menu
    int expected;
  };
  const std::vector<Case> cases = {
      {"plain item", {0}, static_cast<int>(kOpen)},
      {"separator and grayed item do nothing", {1, 2, 3}, static_cast<int>(kSave)},
      {"click elsewhere dismisses", {-1}, 0},
      {"sub-menu item", {4, -2}, static_cast<int>(kDeep)},  // -2: first item of the open sub-menu
  };
  for (const auto& c : cases) {
    ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
      for (int index : c.clicks) {
        // (550, 450) lies inside the owner but away from the menu opened at (100, 100).
        if (index == -1) {
          Screen().Click(CPoint(550, 450));
        } else if (index == -2) {
          Pump();  // the sub-menu opens as the pointer rests on its item
          // Once the sub-menu is open it holds the capture, so the capture window is the
          // sub-menu's popup, not the main one.
          HWND top = ::GetCapture();
          EXPECT_NE(top, r.popup);
          Screen().Click(ItemPoint(top, 0));
        } else {
          // Moving the pointer first lights the item and rests on it, as a user would, before the
          // click.
          Screen().MoveMouse(ItemPoint(r.popup, index));
          Screen().Click(ItemPoint(r.popup, index));
        }
      }
      // Returning 0 leaves the result to the input sent above.
      return 0;
    });
    EXPECT_EQ(Track(), c.expected) << c.name;
    Pump();
  }
}

TEST_F(MenuTest, AMenuThatDoesNotFitOpensOnTheOtherSideOfItsPointAndNeverOverIt) {
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const int midX = (work.left + work.right) / 2;
  const int midY = (work.top + work.bottom) / 2;
  const struct {
    const char* name;
    CPoint at;
  } anchors[] = {
      {"top left", CPoint(work.left, work.top)},
      {"top right", CPoint(work.right - 1, work.top)},
      {"bottom left", CPoint(work.left, work.bottom - 1)},
      {"bottom right", CPoint(work.right - 1, work.bottom - 1)},
      {"top middle", CPoint(midX, work.top)},
      {"bottom middle", CPoint(midX, work.bottom - 1)},
      {"left middle", CPoint(work.left, midY)},
      {"right middle", CPoint(work.right - 1, midY)},
      {"centre", CPoint(midX, midY)},
      {"task bar corner", CPoint(work.right - 1, work.bottom + 20)},  // a tray icon
  };
  const UINT horizontal[] = {TPM_LEFTALIGN, TPM_CENTERALIGN, TPM_RIGHTALIGN};
  const UINT vertical[] = {TPM_TOPALIGN, TPM_VCENTERALIGN, TPM_BOTTOMALIGN};
  for (const auto& a : anchors) {
    for (UINT h : horizontal) {
      for (UINT v : vertical) {
        const std::string name = std::string(a.name) + " flags " + std::to_string(h | v);
        CRect placed;
        ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
          ::GetWindowRect(r.popup, &placed);
          // A click on the anchor hits no item: it leaves the menu open (on
          // its frame) or dismisses it (outside).
          Screen().Click(a.at);
          Screen().PressKey(VK_ESCAPE);
          return 0;
        });
        // Ten anchors times three horizontal and three vertical flags give 90 placements, each of
        // which must lie inside the work area and be at least one pixel wide.
        EXPECT_EQ(menu_.TrackPopupMenu(h | v | TPM_RETURNCMD, a.at.x, a.at.y, owner_), 0) << name;
        Pump();
        EXPECT_TRUE(placed.left >= work.left && placed.top >= work.top && placed.right <= work.right &&
                    placed.bottom <= work.bottom)
            << name << " at " << placed.left << "," << placed.top;
        EXPECT_GT(placed.Width(), 0) << name;
      }
    }
  }
}

TEST_F(MenuTest, TheReleaseOfTheButtonThatOpenedTheMenuChoosesOnlyAfterTheUserMoved) {
  // The right button goes down on the owner and the menu opens at a point
  // above and left of the pointer, so that an item lies under the pointer.
  const CPoint pointer(200, 112);
  struct Case {
    const char* name;
    std::function<void(HWND popup)> input;
    int expected;
  };
  const std::vector<Case> cases = {
      {"release where it opened", [&](HWND) { Screen().ReleaseButton(pointer, 1); }, 0},
      {"release after moving onto an item",
       [&](HWND popup) {
         Screen().MoveMouse(ItemPoint(popup, 3));
         Screen().ReleaseButton(ItemPoint(popup, 3), 1);
       },
       static_cast<int>(kSave)},
      {"a new click on the item under the pointer",
       [&](HWND) {
         // Releasing first ends the opening press, so the following press and release on kOpen
         // form a new click that chooses it.
         Screen().ReleaseButton(pointer, 1);
         Screen().PressButton(pointer, 1);
         Screen().ReleaseButton(pointer, 1);
       },
       static_cast<int>(kOpen)},
  };
  for (const auto& c : cases) {
    Screen().MoveMouse(pointer);
    // The button is held down on the owner before tracking starts, as it is when a right-click
    // opens a menu with TPM_RIGHTBUTTON.
    Screen().PressButton(pointer, 1);
    Pump();
    ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
      CRect placed;
      ::GetWindowRect(r.popup, &placed);
      EXPECT_TRUE(placed.PtInRect(pointer)) << c.name;
      c.input(r.popup);
      Pump();
      Screen().PressKey(VK_ESCAPE);  // ends the menu when nothing was chosen
      return 0;
    });
    EXPECT_EQ(menu_.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, owner_), c.expected) << c.name;
    Pump();
  }
}

TEST_F(MenuTest, KeysMoveOverSelectableItemsAndOpenSubMenus) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    int expected;
  };
  // Down lights the first item, and a second Down skips the separator and the grayed item to reach
  // kSave; Up from nothing wraps to the last item; two Ups reach the sub-menu, where Right opens
  // it; Esc closes only the sub-menu, and the next Up goes from the sub-menu item to kSave.
  const std::vector<Case> cases = {
      {"first item", {VK_DOWN, VK_RETURN}, static_cast<int>(kOpen)},
      {"skips separator and grayed", {VK_DOWN, VK_DOWN, VK_RETURN}, static_cast<int>(kSave)},
      {"wraps upwards", {VK_UP, VK_RETURN}, static_cast<int>(kClose)},
      {"into a sub-menu", {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, static_cast<int>(kDeep)},
      {"Esc closes the sub-menu first", {VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_UP, VK_RETURN}, static_cast<int>(kSave)},
      {"Esc dismisses", {VK_DOWN, VK_ESCAPE}, 0},
  };
  for (const auto& c : cases) {
    ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest&) {
      for (UINT k : c.keys) Screen().PressKey(k);
      return 0;
    });
    EXPECT_EQ(Track(), c.expected) << c.name;
    Pump();
  }
}

// A letter or digit chooses the item whose mnemonic it is (the character
// after a single '&'), in either case; several items with one mnemonic are
// lit in turn instead; a key that is no enabled item's mnemonic leaves the
// menu open.
TEST_F(MenuTest, AMnemonicKeyChoosesItsItem) {
  // Ids run consecutively from 601 in the order the items are appended.
  enum : UINT { kAboutItem = 601, kKeep, kKeepAs, kSecond, kGrayed, kAmpersand, kLower };
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, kAboutItem, "关于 RYKIVDesk(&A)...");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, kKeep, "保存(&S)");
  menu.AppendMenu(MF_STRING, kKeepAs, "另存(&S)");
  menu.AppendMenu(MF_STRING, kSecond, "&2 第二");
  menu.AppendMenu(MF_STRING | MF_GRAYED, kGrayed, "灰(&G)");
  menu.AppendMenu(MF_STRING, kAmpersand, "R&&B");
  menu.AppendMenu(MF_STRING, kLower, "小写(&l)");
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    int expected;
  };
  const std::vector<Case> cases = {
      // Each ends with Esc, which a menu left open takes as its dismissal
      // (the owner gets it once the menu has ended).
      {"A", {'A', VK_ESCAPE}, static_cast<int>(kAboutItem)},
      {"a digit", {'2', VK_ESCAPE}, static_cast<int>(kSecond)},
      {"lower case in the text", {'L', VK_ESCAPE}, static_cast<int>(kLower)},
      {"two items lit in turn", {'S', 'S', VK_RETURN}, static_cast<int>(kKeepAs)},
      {"and round again", {'S', 'S', 'S', VK_RETURN}, static_cast<int>(kKeep)},
      {"grayed", {'G', VK_ESCAPE}, 0},
      {"a doubled ampersand is none", {'B', VK_ESCAPE}, 0},
      {"no item's", {'Z', VK_RETURN, VK_ESCAPE}, 0},
  };
  // The first S lights the first item with mnemonic S and the second S lights the other; Return
  // chooses the lit one, and a third S wraps back to the first. 'L' finds the lower-case mnemonic,
  // while "R&&B" has none, so 'B' chooses nothing.
  for (const auto& c : cases) {
    ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest&) {
      for (UINT k : c.keys) Screen().PressKey(k);
      return 0;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, owner_), c.expected) << c.name;
    Pump();
  }
}

TEST_F(MenuTest, FocusReturnsAndTheMenuWindowIsGone) {
  TestWnd* field = Child(owner_, "field", CRect(10, 10, 100, 30));
  field->SetFocus();
  HWND popup = nullptr;
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
    popup = r.popup;
    // -1 names no command, so Track returns 0; the checks then show that the popup window was
    // destroyed, focus went back to the field and the capture was released.
    return -1;
  });
  EXPECT_EQ(Track(), 0);
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(::GetFocus(), field->m_hWnd);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(MenuTest, HighlightedItemIsDrawnInTheSelectionColour) {
  ui::SetPopupMenuAnswererForTesting([&](const ui::PopupMenuRequest& r) {
    Screen().PressKey(VK_DOWN);
    Pump();
    CPoint p = ItemPoint(r.popup, 0);
    // 8 pixels above the row's middle and 60 pixels to the right are still inside the 22-pixel
    // row, clear of the text.
    EXPECT_EQ(Screen().ScreenPixel(p.x + 60, p.y - 8), ui::kSelectionBack);
    CPoint q = ItemPoint(r.popup, 3);
    EXPECT_EQ(Screen().ScreenPixel(q.x + 60, q.y - 8), ui::kButtonFace);
    return -1;
  });
  Track();
}

TEST_F(MenuTest, ItemsByCommandAndByPosition) {
  EXPECT_EQ(menu_.GetMenuItemCount(), 6);
  EXPECT_EQ(menu_.GetMenuItemID(0), kOpen);
  // A separator reports id 0 and a sub-menu item reports -1.
  EXPECT_EQ(menu_.GetMenuItemID(1), 0u) << "separator";
  EXPECT_EQ(menu_.GetMenuItemID(4), static_cast<UINT>(-1)) << "sub-menu";
  EXPECT_EQ(menu_.GetSubMenu(4)->m_hMenu, sub_);
  std::string text;
  // Lookup by command also searches sub-menus.
  menu_.GetMenuString(kDeep, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "深处") << "found through the sub-menu";
  // CheckMenuItem returns the previous state, or -1 for an id the menu lacks.
  EXPECT_EQ(menu_.CheckMenuItem(kDeep, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(menu_.CheckMenuItem(kDeep, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(menu_.CheckMenuItem(12345, MF_CHECKED), static_cast<UINT>(-1));
  EXPECT_TRUE(menu_.InsertMenu(0, MF_BYPOSITION | MF_STRING, 600, "first"));
  EXPECT_EQ(menu_.GetMenuItemID(0), 600u);
  // After the insert at position 0 the menu holds 7 items, with close at index 6; inserting before
  // close puts the new item at index 6.
  EXPECT_TRUE(menu_.InsertMenu(kClose, MF_BYCOMMAND | MF_STRING, 601, "before close"));
  EXPECT_EQ(menu_.GetMenuItemID(6), 601u);
  EXPECT_TRUE(menu_.DeleteMenu(0, MF_BYPOSITION));
  EXPECT_FALSE(menu_.DeleteMenu(9999, MF_BYCOMMAND));
  // MF_POPUP needs a menu handle, and 12345 is not one.
  EXPECT_FALSE(::AppendMenu(menu_, MF_POPUP, 12345, "not a menu"));

  menu_.DestroyMenu();
  EXPECT_FALSE(::IsMenu(sub_)) << "destroyed with its parent";
  EXPECT_EQ(menu_.m_hMenu, nullptr);
  EXPECT_FALSE(::TrackPopupMenu(sub_, TPM_RETURNCMD, 0, 0, 0, owner_->m_hWnd, nullptr));
}

// A program's table that holds one menu resource and nothing else.
class MenuOnlyTable : public gdi::ResourceTable {
 public:
  // The template is stored once, so every load of its id gets the same shared template; every
  // other resource kind fails to load.
  MenuOnlyTable(UINT id, ui::MenuTemplate tmpl) : id_(id), menu_(std::make_shared<ui::MenuTemplate>(std::move(tmpl))) {}
  std::shared_ptr<gdi::Surface> LoadBitmap(UINT) const override { return nullptr; }
  std::shared_ptr<gdi::Surface> LoadIcon(UINT, int) const override { return nullptr; }
  gdi::CursorImage LoadCursor(UINT) const override { return gdi::CursorImage(); }
  bool LoadString(UINT, std::string*) const override { return false; }
  std::shared_ptr<const ui::MenuTemplate> LoadMenuTemplate(UINT id) const override {
    return id == id_ ? menu_ : nullptr;
  }

 private:
  UINT id_;
  std::shared_ptr<const ui::MenuTemplate> menu_;
};

TEST_F(MenuTest, MenuResourceLoadsAsANewMenuOfItsTemplate) {
  constexpr UINT kMenuId = 700;
  ui::MenuTemplate tmpl;
  ui::MenuItemTemplate popup;
  popup.text = "popup";
  popup.items = {{MF_STRING, kOpen, "打开", {}}, {MF_SEPARATOR, 0, "", {}}, {MF_GRAYED, kGray, "灰", {}}};
  tmpl.items.push_back(popup);
  MenuOnlyTable table(kMenuId, tmpl);

  CMenu none;
  // Loading fails while no resource table is installed.
  EXPECT_FALSE(none.LoadMenu(kMenuId)) << "no program table installed";
  gdi::SetResourceTable(&table);
  EXPECT_FALSE(none.LoadMenu(kMenuId + 1)) << "an id the program lacks";
  HMENU loaded = nullptr;
  HMENU sub = nullptr;
  {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    loaded = menu.m_hMenu;
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    CMenu* first = menu.GetSubMenu(0);
    ASSERT_NE(first, nullptr);
    sub = first->m_hMenu;
    EXPECT_EQ(first->GetMenuItemCount(), 3);
    EXPECT_EQ(first->GetMenuItemID(0), kOpen);
    EXPECT_EQ(first->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
    EXPECT_EQ(first->GetMenuState(kGray, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    CMenu again;
    ASSERT_TRUE(again.LoadMenu(kMenuId));
    // Loading the same id twice makes two separate menus from the one template.
    EXPECT_NE(again.m_hMenu, menu.m_hMenu) << "every load is a menu of its own";
  }
  // The table is a local of this test, so it is uninstalled before the test returns.
  gdi::SetResourceTable(nullptr);
  EXPECT_FALSE(::IsMenu(loaded)) << "destroyed with its CMenu";
  EXPECT_FALSE(::IsMenu(sub));
}

}  // namespace
}  // namespace test
}  // namespace kiv
