// The system menu of a window: its items, the program's own items added to
// it, and how Alt+Space and a right click open it, the chosen command
// arriving as WM_SYSCOMMAND.
#include "platform/ui/SystemMenu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/SystemMenuHooks.h"
#include "platform/ui/Menu.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/FakeXInput.h"
#include "tests/support/XvfbScreen.h"

namespace kiv {
namespace test {
namespace {

constexpr UINT kAbout = 0x10;

class SystemMenuTest : public WindowTest {
 protected:
  void TearDown() override {
    ui::SetPopupMenuAnswererForTesting(nullptr);
    WindowTest::TearDown();
  }
  // The window's WM_SYSCOMMAND commands, in order.
  std::vector<UINT> SysCommands(const std::string& window) const {
    std::vector<UINT> commands;
    for (const Received& r : Of(window, WM_SYSCOMMAND)) commands.push_back(static_cast<UINT>(r.wParam));
    return commands;
  }
  // Opens menus with this answer, recording where they were shown.
  void Answer(int command) {
    ui::SetPopupMenuAnswererForTesting([this, command](const ui::PopupMenuRequest& r) {
      shownAt_.push_back(r.point);
      shownMenus_.push_back(r.menu);
      return command;
    });
  }
  std::vector<POINT> shownAt_;
  std::vector<HMENU> shownMenus_;
};

TEST_F(SystemMenuTest, HoldsTheWindowsItemsAndTheProgramsOwn) {
  TestWnd* plain = Top("plain", CRect(10, 10, 200, 100), WS_POPUP | WS_VISIBLE);
  TestWnd* dialog = Top("dialog", CRect(10, 10, 200, 100), WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(::GetSystemMenu(plain->m_hWnd, FALSE), nullptr);
  HMENU menu = ::GetSystemMenu(dialog->m_hWnd, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(::GetSystemMenu(dialog->m_hWnd, FALSE), menu);  // one menu per window
  std::vector<UINT> ids;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) ids.push_back(::GetMenuItemID(menu, i));
  EXPECT_EQ(ids, (std::vector<UINT>{SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE}));
  CMenu::FromHandle(menu)->AppendMenu(MF_STRING, kAbout, "关于(&A)...");
  EXPECT_EQ(::GetMenuItemCount(::GetSystemMenu(dialog->m_hWnd, FALSE)), 5);
  // Reverting drops the program's items.
  EXPECT_EQ(::GetSystemMenu(dialog->m_hWnd, TRUE), nullptr);
  EXPECT_FALSE(::IsMenu(menu));
  EXPECT_EQ(::GetMenuItemCount(::GetSystemMenu(dialog->m_hWnd, FALSE)), 4);
}

TEST_F(SystemMenuTest, AltSpaceOpensItUnderTheCornerAndSendsTheChosenCommand) {
  TestWnd* dialog = Top("dialog", CRect(40, 30, 240, 130), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  HMENU menu = ::GetSystemMenu(dialog->m_hWnd, FALSE);
  ::AppendMenuA(menu, MF_STRING, kAbout, "关于(&A)...");
  Answer(static_cast<int>(kAbout));
  ::SetFocus(dialog->m_hWnd);
  Screen().KeyDown(VK_MENU);
  Screen().PressKey(VK_SPACE);
  Screen().KeyUp(VK_MENU);
  Pump();
  ASSERT_EQ(shownAt_.size(), 1u);
  EXPECT_EQ(shownAt_[0].x, 40);
  EXPECT_EQ(shownAt_[0].y, 30);
  EXPECT_EQ(shownMenus_[0], menu);
  EXPECT_EQ(SysCommands("dialog"), (std::vector<UINT>{SC_KEYMENU, kAbout}));
}

// A right click in the client area that no window handles opens nothing (a
// chart's right-button drag must not end in the main window's system menu);
// the keyboard's menu request opens it at the window's corner.
TEST_F(SystemMenuTest, ARightClickInTheClientAreaOpensNothingButTheMenuKeyDoes) {
  TestWnd* dialog = Top("dialog", CRect(40, 30, 240, 130), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  TestWnd* child = Child(dialog, "child", CRect(10, 10, 60, 40));
  ::GetSystemMenu(dialog->m_hWnd, FALSE);
  Answer(static_cast<int>(SC_CLOSE));
  Screen().Click(CPoint(70, 50), 1);    // on the child, which leaves it to its parent
  Screen().Click(CPoint(150, 100), 1);  // on the dialog's own client area
  Pump();
  EXPECT_TRUE(shownAt_.empty());
  EXPECT_TRUE(SysCommands("dialog").empty());
  child->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(child->m_hWnd), MAKELPARAM(-1, -1));
  Pump();
  ASSERT_EQ(shownAt_.size(), 1u);
  EXPECT_EQ(shownAt_[0].x, 40);
  EXPECT_EQ(shownAt_[0].y, 30);
  EXPECT_EQ(SysCommands("dialog"), (std::vector<UINT>{SC_CLOSE}));
  Pump();
  EXPECT_FALSE(::IsWindow(dialog->m_hWnd));  // closed by the default handling
}

TEST_F(SystemMenuTest, ARightClickOnACaptionPointOpensItAtThePointer) {
  TestWnd* dialog = Top("dialog", CRect(40, 30, 240, 130), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  dialog->hitTest = HTCAPTION;  // dragged from anywhere, as the dark dialogs are
  HMENU menu = ::GetSystemMenu(dialog->m_hWnd, FALSE);
  ::AppendMenuA(menu, MF_STRING, kAbout, "关于(&A)...");
  Answer(static_cast<int>(kAbout));
  Screen().Click(CPoint(100, 80), 1);
  Pump();
  ASSERT_EQ(shownAt_.size(), 1u);
  EXPECT_EQ(shownAt_[0].x, 100);
  EXPECT_EQ(shownAt_[0].y, 80);
  EXPECT_EQ(SysCommands("dialog"), (std::vector<UINT>{kAbout}));
  // The left button on the same point still drags, opening nothing.
  Screen().Click(CPoint(100, 80));
  Pump();
  EXPECT_EQ(shownAt_.size(), 1u);
}

TEST_F(SystemMenuTest, OpensNothingForAWindowWithoutOneAndGoesWithItsWindow) {
  TestWnd* plain = Top("plain", CRect(40, 30, 240, 130), WS_POPUP | WS_VISIBLE);
  TestWnd* dialog = Top("dialog", CRect(300, 30, 400, 130), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  HMENU menu = ::GetSystemMenu(dialog->m_hWnd, FALSE);
  Answer(-1);
  Screen().Click(CPoint(60, 50), 1);
  Pump();
  EXPECT_TRUE(shownAt_.empty());
  dialog->DestroyWindow();
  EXPECT_FALSE(::IsMenu(menu));
  (void)plain;
}

// The real menu, no answerer: Alt+Space pressed and let go at once, then a
// key. Whether the keys after it come with Alt counted as held or not, the
// menu takes them: its mnemonic A chooses the item, Esc closes it.
TEST_F(SystemMenuTest, AQuickAltSpaceLeavesTheMenuItsKeys) {
  struct Case {
    const char* name;
    bool altHeld;  // the next key comes while Alt is still down
    UINT key;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {"A after Alt let go", false, 'A', {SC_KEYMENU, kAbout}},
      {"Esc after Alt let go", false, VK_ESCAPE, {SC_KEYMENU}},
      {"A with Alt held", true, 'A', {SC_KEYMENU, kAbout}},
      {"Up, Enter with Alt held", true, VK_UP, {SC_KEYMENU, kAbout}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    TestWnd* dialog = Top("dialog", CRect(40, 30, 240, 130), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    ::AppendMenuA(::GetSystemMenu(dialog->m_hWnd, FALSE), MF_STRING, kAbout, "关于(&A)...");
    ::SetFocus(dialog->m_hWnd);
    // The space typed with Alt held would open the main window's search
    // box, which takes the keyboard from the menu.
    TestWnd* search = nullptr;
    dialog->hook = [&](UINT msg, WPARAM wParam, LPARAM, LRESULT*) {
      if (msg == WM_CHAR && wParam == ' ' && !search) {
        search = Top("search", CRect(300, 300, 400, 330));
        search->SetFocus();
      }
      return false;
    };
    Screen().KeyDown(VK_MENU);
    Screen().KeyDown(VK_SPACE);
    Screen().TypeText(" ");
    Screen().KeyUp(VK_SPACE);
    if (!c.altHeld) Screen().KeyUp(VK_MENU);
    Screen().PressKey(c.key);
    if (c.key == VK_UP) Screen().PressKey(VK_RETURN);
    // A menu left open would hold the pump: Esc, Alt let go, ends it.
    if (c.altHeld) Screen().KeyUp(VK_MENU);
    Screen().PressKey(VK_ESCAPE);
    Pump();
    EXPECT_EQ(SysCommands("dialog"), c.commands);
    EXPECT_EQ(search, nullptr);
    if (search) search->DestroyWindow();
    dialog->DestroyWindow();
    Pump();
  }
}

// The same on a real X server, Alt+Space given as xdotool gives it: the
// four key events at once, before the menu shows and takes the keyboard.
class SystemMenuScreenTest : public SystemMenuTest {
 protected:
  void TearDown() override {
    screen_.Close();  // the SDL display goes before its server
    WindowTest::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(SystemMenuScreenTest, AQuickAltSpaceThenAChoosesAboutAndEscCloses) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  FakeXInput input;
  if (!input.Open(screen_.Display())) GTEST_SKIP() << "no XTEST";
  constexpr unsigned long kAltL = 0xFFE9, kEscape = 0xFF1B;
  TestWnd* dialog = Top("dialog", CRect(100, 80, 400, 260), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  dialog->fill = RGB(0x1A, 0x1A, 0x1A);
  ::AppendMenuA(::GetSystemMenu(dialog->m_hWnd, FALSE), MF_STRING, kAbout, "关于(&A)...");
  PumpPendingMessages();
  input.Move(150, 100);
  input.Click(1);
  ASSERT_TRUE(PumpUntil([&] { return !Of("dialog", WM_LBUTTONUP).empty(); }));
  dialog->SetFocus();
  struct Case {
    const char* name;
    bool releaseLate;  // Space and Alt let go after the menu showed
    unsigned long key;
    std::vector<UINT> commands;
  };
  const Case cases[] = {
      {"Esc", false, kEscape, {SC_KEYMENU}},
      {"A", false, 'a', {SC_KEYMENU, kAbout}},
      {"Esc, let go late", true, kEscape, {SC_KEYMENU}},
      {"A, let go late", true, 'a', {SC_KEYMENU, kAbout}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The rest of the keys once the menu is up: from a thread of its own,
    // the menu's loop holding this one.
    std::atomic<bool> opened{false};
    std::thread rest([&] {
      for (int i = 0; i < 1000 && !opened; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the popup shown and focused
      if (c.releaseLate) {
        input.KeyUp(' ');
        input.KeyUp(kAltL);
      }
      input.Key(c.key);
    });
    dialog->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_INITMENUPOPUP) opened = true;
      return false;
    };
    input.KeyDown(kAltL);
    input.KeyDown(' ');
    if (!c.releaseLate) {
      input.KeyUp(' ');
      input.KeyUp(kAltL);
    }
    const bool ended = PumpUntil([&] { return SysCommands("dialog").size() == c.commands.size(); });
    rest.join();
    ASSERT_TRUE(ended);
    PumpPendingMessages();
    EXPECT_EQ(SysCommands("dialog"), c.commands);
  }
}

}  // namespace
}  // namespace test
}  // namespace kiv
