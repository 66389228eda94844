/*
 * Runs dialogs built from an in-memory template through the window test harness. It covers layout
 * in dialog units of the template font, placement against owner and work area, keyboard focus and
 * Enter and Escape in the modal loop, data exchange, the disabling of owners while a modal is up,
 * colour hooks, modeless behaviour and deletion while a window lives. Tests set HookDialog's hooks
 * (onInit, onCommand, exchange, ctlColor) before DoModal or CreateIndirect, and feed keys and
 * clicks through Screen() from onInit. FormTemplate is the shared form: six tab stops in template
 * order, with a disabled edit between the two editable ones.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace kiv {
namespace test {
namespace {

// Control ids. kDisabled sits between kName and kCount in the template, so Tab must step over it.
constexpr int kName = 100;
constexpr int kCount = 101;
constexpr int kApply = 102;
constexpr int kDisabled = 103;

ui::DialogTemplate FormTemplate() {
  return MakeTemplate({
      Item(kName, "EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 110, 22)),
      Item(kDisabled, "EDIT", "", WS_TABSTOP | WS_DISABLED, CRect(10, 26, 110, 38)),
      Item(kCount, "EDIT", "", WS_TABSTOP, CRect(10, 42, 110, 54)),
      Item(kApply, "BUTTON", "apply", WS_TABSTOP | BS_PUSHBUTTON, CRect(10, 60, 50, 74)),
      Item(IDOK, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(60, 60, 100, 74)),
      Item(IDCANCEL, "BUTTON", "Cancel", WS_TABSTOP, CRect(110, 60, 150, 74)),
  });
}

using DialogTest = WindowTest;

TEST_F(DialogTest, PlacesControlsInDialogUnitsOfTheTemplateFont) {
  // The base units must grow with the point size, or the layout checks below could not tell the
  // two sizes apart.
  CSize small = ui::DialogBaseUnits("宋体", 9);
  CSize large = ui::DialogBaseUnits("宋体", 18);
  EXPECT_GT(small.cx, 2);
  EXPECT_GT(small.cy, 8);
  EXPECT_GT(large.cx, small.cx);
  EXPECT_GT(large.cy, small.cy);

  for (int points : {9, 18}) {
    auto t = FormTemplate();
    t.pointSize = points;
    HookDialog dlg(t);
    ASSERT_TRUE(dlg.CreateIndirect(t));
    CSize base = ui::DialogBaseUnits("宋体", points);
    EXPECT_EQ(dlg.GetBaseUnits(), base);
    CRect client;
    dlg.GetClientRect(&client);
    // A horizontal dialog unit is a quarter of base.cx, rounded. For example base.cx 6 gives
    // (160*6+2)/4 = 240 pixels. Vertically it is an eighth of base.cy: base.cy 12 gives
    // (90*12+4)/8 = 135.
    EXPECT_EQ(client.Width(), (160 * base.cx + 2) / 4) << points;
    EXPECT_EQ(client.Height(), (90 * base.cy + 4) / 8) << points;
    CRect edit;
    dlg.GetDlgItem(kCount)->GetWindowRect(&edit);
    dlg.ScreenToClient(&edit);
    EXPECT_EQ(edit, ui::DialogUnitsToPixels(CRect(10, 42, 110, 54), base)) << points;
    // The controls get the template's font.
    EXPECT_EQ(dlg.GetDlgItem(kName)->SendMessage(WM_GETFONT),
              reinterpret_cast<LRESULT>(static_cast<HFONT>(*dlg.GetFont())));
    // This dialog is not scoped, so it is destroyed before the next point size builds another.
    dlg.DestroyWindow();
  }
}

TEST_F(DialogTest, CentresOnTheWorkAreaAndHidesUntilShown) {
  auto t = FormTemplate();
  ScopedWindow<HookDialog> dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t));
  EXPECT_FALSE(dlg.IsWindowVisible());  // no WS_VISIBLE in the template
  CRect r, work;
  dlg.GetWindowRect(&r);
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // A tolerance of 1 absorbs the halving of odd sizes.
  EXPECT_NEAR((r.left + r.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

// A dialog larger than its owner, the owner at each corner of the screen
// (and partly off it): centred on the owner as far as the work area lets
// it, never past the work area's edges. Also a dialog placed at its
// template's point on the owner, one centred by CenterWindow, and one
// larger than the whole work area (its top-left corner, the caption, kept).
TEST_F(DialogTest, EveryPlacedDialogLiesInsideTheWorkArea) {
  CRect work;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  const CSize owner(100, 60);
  struct Corner {
    const char* name;
    CPoint at;  // the owner's top-left corner
  };
  const Corner corners[] = {
      {"top left", work.TopLeft()},
      {"top right", CPoint(work.right - owner.cx, work.top)},
      {"bottom left", CPoint(work.left, work.bottom - owner.cy)},
      {"bottom right", CPoint(work.right - owner.cx, work.bottom - owner.cy)},
      {"partly off the top left", CPoint(work.left - 60, work.top - 40)},
      {"partly off the bottom right", CPoint(work.right - 30, work.bottom - 20)},
  };
  // Centred on the owner along an axis where the work area leaves room,
  // else against the edge the owner is at.
  auto expected = [&](LONG ownerStart, LONG ownerSize, LONG size, LONG from, LONG to) {
    // For example, an owner 100 wide at work.left with a 240-wide dialog gives centred = left +
    // (100-240)/2 = left-70, which is below from, so the result is from. At work.right-100 it
    // gives right-170, whose far edge right+70 passes to, so the result is right-240.
    const LONG centred = ownerStart + (ownerSize - size) / 2;
    return centred < from ? from : centred + size > to ? to - size : centred;
  };
  for (const Corner& corner : corners) {
    SCOPED_TRACE(corner.name);
    TestWnd* parent = Top("owner", CRect(corner.at, owner));
    for (const bool centred : {true, false}) {
      auto t = FormTemplate();
      if (!centred) {
        // Without DS_CENTER the dialog goes where the template rectangle says, here offset by 40,
        // 30.
        t.style &= ~DS_CENTER;
        t.rect.OffsetRect(40, 30);  // placed at this point of the owner
      }
      ScopedWindow<HookDialog> dlg(t, parent);
      ASSERT_TRUE(dlg.CreateIndirect(t, parent));
      CRect r;
      dlg.GetWindowRect(&r);
      // The dialog must be wider than the owner; otherwise centring would rarely push it against
      // an edge and the clamping would go untested.
      ASSERT_GT(r.Width(), owner.cx);
      EXPECT_GE(r.left, work.left) << centred;
      EXPECT_GE(r.top, work.top) << centred;
      EXPECT_LE(r.right, work.right) << centred;
      EXPECT_LE(r.bottom, work.bottom) << centred;
      // Only centred dialogs have an exact expected position. The placed ones are only checked to
      // stay inside the work area.
      if (centred) {
        EXPECT_EQ(r.left, expected(corner.at.x, owner.cx, r.Width(), work.left, work.right));
        EXPECT_EQ(r.top, expected(corner.at.y, owner.cy, r.Height(), work.top, work.bottom));
      }
    }
    // CenterWindow over the same owner.
    TestWnd* popup = Top("popup", CRect(0, 0, 300, 200), WS_POPUP | WS_VISIBLE, 0, parent);
    // CenterWindow must follow the same rule for a 300 by 200 pop-up over the same owner.
    popup->CenterWindow();
    CRect r;
    popup->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(CPoint(expected(corner.at.x, owner.cx, 300, work.left, work.right),
                              expected(corner.at.y, owner.cy, 200, work.top, work.bottom)),
                       CSize(300, 200)));
    popup->DestroyWindow();
    parent->DestroyWindow();
  }
  // Larger than the work area: its caption stays on the screen.
  auto t = FormTemplate();
  // 4000 by 3000 dialog units is far beyond any work area. The window is pinned at the work area's
  // top-left rather than centred off-screen.
  t.rect = CRect(0, 0, 4000, 3000);
  ScopedWindow<HookDialog> huge(t);
  ASSERT_TRUE(huge.CreateIndirect(t));
  CRect r;
  huge.GetWindowRect(&r);
  EXPECT_EQ(r.TopLeft(), work.TopLeft());
}

// Typing replaces the name. Tab moves to kCount, End puts the caret after "7", and typing "5"
// gives "75". Enter presses the default OK, whose exchange saves both fields.
TEST_F(DialogTest, TypedTextAndEnterEndWithOkAndSaveTheData) {
  auto t = FormTemplate();
  HookDialog dlg(t);
  std::string name = "old";
  int count = 7;
  bool initSawControls = false;
  dlg.exchange = [&](CDataExchange* dx) {
    DDX_Text(dx, kName, name);
    DDX_Text(dx, kCount, count);
  };
  dlg.onInit = [&](HookDialog& d) {
    initSawControls = d.GetDlgItem(kName) != nullptr;
    Screen().TypeText("abc");
    Screen().PressKey(VK_TAB);
    Screen().PressKey(VK_END);
    Screen().TypeText("5");
    Screen().PressKey(VK_RETURN);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(initSawControls);
  EXPECT_EQ(name, "abc");  // the focus selected the old text, typing replaced it
  EXPECT_EQ(count, 75);
  // By the time DoModal returns, the window is destroyed.
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
}

TEST_F(DialogTest, TabCyclesThroughEnabledTabStopsInTemplateOrder) {
  auto t = FormTemplate();
  HookDialog dlg(t);
  std::vector<int> order;
  dlg.onInit = [&](HookDialog&) {
    Screen().PressKey(VK_TAB);  // kCount, past the disabled field
    Screen().KeyDown(VK_SHIFT);
    for (int i = 0; i < 3; ++i) Screen().PressKey(VK_TAB);  // kName, then round to IDCANCEL, IDOK
    Screen().KeyUp(VK_SHIFT);
    for (int i = 0; i < 3; ++i) Screen().PressKey(VK_TAB);  // IDCANCEL, round to kName, kCount
    Screen().PressKey(VK_ESCAPE);
  };
  // Where the focus went, as the edits report it.
  dlg.onCommand = [&](int id, int code) {
    // Only the edits send EN_SETFOCUS, so focus on buttons leaves no entry. kName comes first
    // because it holds the initial focus, and the expected list follows the commented key presses.
    if (code == EN_SETFOCUS) order.push_back(id);
    // Returning false leaves the notification unclaimed, as the nested-dialog test's
    // true-for-handled suggests.
    return false;
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(order, (std::vector<int>{kName, kCount, kName, kName, kCount}));
}

TEST_F(DialogTest, EnterClicksTheFocusedButtonElseTheDefaultOne) {
  struct Case {
    const char* name;
    int tabs;
    int expectedFirstCommand;
  };
  // Two tabs go from kName past the disabled edit to kCount, then to kApply. Enter there clicks
  // apply, which does not end the dialog, so Escape closes it with IDCANCEL.
  for (const Case& c : {Case{"default button from a field", 0, IDOK}, Case{"focused push button", 2, kApply}}) {
    auto t = FormTemplate();
    HookDialog dlg(t);
    dlg.onInit = [&](HookDialog&) {
      for (int i = 0; i < c.tabs; ++i) Screen().PressKey(VK_TAB);
      Screen().PressKey(VK_RETURN);
      if (c.tabs) Screen().PressKey(VK_ESCAPE);
    };
    INT_PTR result = dlg.DoModal();
    std::vector<int> clicked;
    for (auto& cmd : dlg.commands) {
      if (cmd.second == BN_CLICKED) clicked.push_back(cmd.first);
    }
    ASSERT_FALSE(clicked.empty()) << c.name;
    EXPECT_EQ(clicked.front(), c.expectedFirstCommand) << c.name;
    EXPECT_EQ(result, c.expectedFirstCommand == IDOK ? IDOK : IDCANCEL) << c.name;
  }
}

TEST_F(DialogTest, EndDialogFromOnInitDialogReturnsAtOnce) {
  auto t = FormTemplate();
  HookDialog dlg(t);
  // EndDialog during init makes DoModal return 33 without waiting for input.
  dlg.onInit = [](HookDialog& d) { d.EndDialog(33); };
  EXPECT_EQ(dlg.DoModal(), 33);
  EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
}

TEST_F(DialogTest, MissingTemplateFailsTheDialog) {
  // 54321 names no template, so a modal dialog returns -1 and a modeless create fails.
  CDialog dlg(54321u);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_FALSE(dlg.Create(54321u));
}

TEST_F(DialogTest, RegisteredTemplatesAreFoundById) {
  // Registered under 4242, the template is found when a dialog is built from that id alone.
  ui::RegisterDialogTemplate(4242, FormTemplate());
  HookDialog dlg(4242u);
  dlg.onInit = [](HookDialog& d) { d.EndDialog(IDOK); };
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogTest, NestedModalDialogsDisableTheirOwnerAndUnwindInOrder) {
  TestWnd* main = Top("main", CRect(0, 0, 600, 400));
  auto t = FormTemplate();
  HookDialog outer(t, main);
  HookDialog inner(t, &outer);
  bool mainDisabledDuringOuter = false, outerDisabledDuringInner = false;
  INT_PTR innerResult = 0;
  outer.onInit = [&](HookDialog& d) {
    mainDisabledDuringOuter = !main->IsWindowEnabled();
    // Posted rather than sent, so the inner DoModal runs from the outer dialog's own loop once its
    // init is done.
    d.PostMessage(WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED), 0);
  };
  outer.onCommand = [&](int id, int code) {
    if (id != kApply || code != BN_CLICKED) return false;
    innerResult = inner.DoModal();
    // The outer dialog is enabled again as soon as the inner one's DoModal has returned.
    EXPECT_TRUE(outer.IsWindowEnabled());
    outer.EndDialog(42);
    return true;
  };
  inner.onInit = [&](HookDialog&) {
    outerDisabledDuringInner = !outer.IsWindowEnabled();
    Screen().PressKey(VK_ESCAPE);
  };
  EXPECT_EQ(outer.DoModal(), 42);
  EXPECT_EQ(innerResult, IDCANCEL);
  EXPECT_TRUE(mainDisabledDuringOuter);
  EXPECT_TRUE(outerDisabledDuringInner);
  EXPECT_TRUE(main->IsWindowEnabled());
}

// A main window with a child view and two buttons (close, a page), a mask
// pop-up over the view, a side window and a monitor window of its own
// (owned by it; the monitor disabled beforehand), and a window of nobody's.
// Whatever a modal dialog's parent (the view, the mask, a box over the mask,
// the active window) or a message box's owner, the main window and every
// pop-up of it take no input while it is up, and exactly the windows that
// were enabled come back.
TEST_F(DialogTest, AModalDisablesItsOwnerChainAndTheMainWindowsPopupsAndRestoresExactlyThose) {
  enum class Opener { kDialog, kMessageBox };
  struct Case {
    const char* what;
    const char* parent;  // "view", "mask", "box", "active"
    Opener opener;
  };
  const Case cases[] = {
      {"dialog over the view, a child of the main window", "view", Opener::kDialog},
      {"dialog over the mask, a pop-up of the main window", "mask", Opener::kDialog},
      {"dialog over a box the mask owns", "box", Opener::kDialog},
      {"dialog without a parent, the mask active", "active", Opener::kDialog},
      {"message box owned by the mask", "mask", Opener::kMessageBox},
      {"message box owned by the view", "view", Opener::kMessageBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window system and logs are reset per case, so windows and messages from one case cannot
    // affect the next.
    ResetWindowSystemForTesting();
    windows_.clear();
    log_.clear();
    TestWnd* main = Top("main", CRect(0, 0, 800, 600));
    TestWnd* view = Child(main, "view", CRect(0, 40, 800, 600));
    TestWnd* close = Child(main, "close", CRect(770, 0, 800, 30), 1);
    TestWnd* page = Child(main, "page", CRect(10, 0, 60, 30), 2);
    // The mask is created with the view, a child, as its parent; its owner becomes the main
    // window, as the assertion below checks.
    TestWnd* mask = Top("mask", CRect(0, 40, 800, 600), WS_POPUP | WS_VISIBLE, 0, view);
    TestWnd* box = Top("box", CRect(300, 200, 500, 300), WS_POPUP | WS_VISIBLE, 0, mask);
    TestWnd* side = Top("side", CRect(800, 0, 1000, 600), WS_POPUP | WS_VISIBLE, 0, main);
    TestWnd* monitor = Top("monitor", CRect(1000, 0, 1200, 300), WS_POPUP | WS_VISIBLE, 0, main);
    TestWnd* stranger = Top("stranger", CRect(1000, 400, 1200, 600));
    // Disabled beforehand, the monitor must still be disabled afterwards; a blanket re-enable
    // would fail the final comparison.
    monitor->EnableWindow(FALSE);
    ASSERT_EQ(::GetWindow(mask->m_hWnd, GW_OWNER), main->m_hWnd);
    const std::vector<TestWnd*> all = {main, mask, box, side, monitor, stranger};
    // Builds a text such as "main+ mask- " so the states at three moments can be compared as
    // strings.
    auto enabled = [&] {
      std::string states;
      for (TestWnd* w : all) states += w->Name() + (w->IsWindowEnabled() ? "+ " : "- ");
      return states;
    };
    const std::string before = enabled();
    std::string during;
    std::string atEnd;
    CWnd* parent = std::string(c.parent) == "view"   ? static_cast<CWnd*>(view)
                   : std::string(c.parent) == "mask" ? mask
                   : std::string(c.parent) == "box"  ? box
                                                     : nullptr;
    // The "active" case passes no parent. The mask is made active so the dialog has an active
    // window to relate to.
    if (!parent) ::SetActiveWindow(mask->m_hWnd);
    if (c.opener == Opener::kDialog) {
      HookDialog dlg(FormTemplate(), parent);
      dlg.onInit = [&](HookDialog& d) {
        during = enabled();
        // The main window's close and page buttons, the side window: the
        // clicks reach none of them.
        for (TestWnd* target : {close, page, side, view}) Screen().Click(CenterOnScreen(target->m_hWnd));
        // Posted after the clicks, so the clicks are handled first and the apply command then ends
        // the dialog.
        d.PostMessage(WM_COMMAND, MAKEWPARAM(kApply, BN_CLICKED), 0);
      };
      dlg.onCommand = [&](int id, int) {
        if (id == kApply) {
          dlg.EndDialog(IDOK);
          // Hidden, the loop not yet left: a click on the owner now is
          // the owner's.
          atEnd = enabled();
        }
        return id == kApply;
      };
      EXPECT_EQ(dlg.DoModal(), IDOK);
      EXPECT_EQ(atEnd, before) << "given back when the dialog ends, not when its loop is left";
    } else {
      // The message box is answered by this hook, which records the enabled states while the box
      // is up.
      ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest&) {
        during = enabled();
        return IDOK;
      });
      EXPECT_EQ(::MessageBoxA(parent->m_hWnd, "text", "caption", MB_OK), IDOK);
      ui::SetMessageBoxAnswererForTesting(nullptr);
    }
    Pump();
    // The stranger has no owner tie to the main window and stays enabled. The monitor stays
    // disabled throughout.
    EXPECT_EQ(before, "main+ mask+ box+ side+ monitor- stranger+ ");
    EXPECT_EQ(during, "main- mask- box- side- monitor- stranger+ ");
    EXPECT_EQ(enabled(), before);
    // None of the clicks made while the modal was up reached the main window, its children or its
    // pop-ups.
    for (const char* target : {"main", "close", "page", "side", "view"}) {
      EXPECT_TRUE(Of(target, WM_LBUTTONDOWN).empty()) << target;
      EXPECT_TRUE(Of(target, WM_LBUTTONUP).empty()) << target;
    }
  }
}

TEST_F(DialogTest, UpdateDataRefusesTextThatIsNotAWholeNumber) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Surrounding spaces are accepted. Empty text, trailing junk and a number beyond int's range all
  // fail and leave count at 5.
  for (const Case& c : {Case{"12", true, 12}, Case{" -3 ", true, -3}, Case{"", false, 5}, Case{"1x", false, 5},
                        Case{"99999999999", false, 5}}) {
    auto t = FormTemplate();
    HookDialog dlg(t);
    int count = 5;
    std::string name;
    dlg.exchange = [&](CDataExchange* dx) {
      DDX_Text(dx, kCount, count);
      DDX_Text(dx, kName, name);
    };
    ASSERT_TRUE(dlg.CreateIndirect(t));
    dlg.SetDlgItemText(kName, "n");
    dlg.SetDlgItemText(kCount, c.text);
    // A failed save puts the focus on the bad field and stops the exchange. That is why name stays
    // empty although "n" was set.
    EXPECT_EQ(dlg.UpdateData(TRUE) != FALSE, c.ok) << c.text;
    EXPECT_EQ(count, c.value) << c.text;
    if (!c.ok) {
      EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kCount)->m_hWnd) << c.text;
      EXPECT_EQ(name, "") << "exchange stops at the failing field";
    }
    dlg.DestroyWindow();
  }
}

TEST_F(DialogTest, BackgroundAndControlsUseTheBrushesOnCtlColorReturns) {
  auto t = MakeTemplate({Item(5, "STATIC", "", SS_LEFT, CRect(20, 20, 60, 40))});
  t.style |= WS_VISIBLE;
  // The brushes are declared outside the loop so they outlive both dialogs that return them.
  CBrush red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
  for (bool themed : {false, true}) {
    HookDialog dlg(t);
    if (themed) {
      // CTLCOLOR_DLG paints the dialog background and CTLCOLOR_STATIC the label. Returning nullptr
      // for the others leaves them to the default.
      dlg.ctlColor = [&](CWnd*, UINT kind) -> HBRUSH {
        if (kind == CTLCOLOR_DLG) return red;
        if (kind == CTLCOLOR_STATIC) return blue;
        return nullptr;
      };
    }
    ASSERT_TRUE(dlg.CreateIndirect(t));
    Pump();
    CRect r, label;
    dlg.GetWindowRect(&r);
    dlg.GetDlgItem(5)->GetWindowRect(&label);
    // Two pixels inside the window corner. Without the hook, both the background and the label
    // show kDialogBack.
    EXPECT_EQ(Screen().ScreenPixel(r.left + 2, r.top + 2), themed ? RGB(255, 0, 0) : ui::kDialogBack);
    EXPECT_EQ(Screen().ScreenPixel(label.left + 3, label.top + 3), themed ? RGB(0, 0, 255) : ui::kDialogBack);
    dlg.DestroyWindow();
  }
}

TEST_F(DialogTest, ExtendedDialogPaintsTheBackgroundColourItWasGiven) {
  auto t = MakeTemplate({});
  t.style |= WS_VISIBLE;
  ScopedWindow<CDialogEx> dlg(t);
  // The colour is set before the window exists, and the first paint must already use it.
  dlg.SetBackgroundColor(RGB(0x1A, 0x1A, 0x1A));
  ASSERT_TRUE(dlg.CreateIndirect(t));
  Pump();
  CRect r;
  dlg.GetWindowRect(&r);
  EXPECT_EQ(Screen().ScreenPixel(r.left + 5, r.top + 5), RGB(0x1A, 0x1A, 0x1A));
}

TEST_F(DialogTest, ModelessDialogStaysUpUntilEndedAndKeepsItsWindow) {
  auto t = FormTemplate();
  t.style |= WS_VISIBLE;
  ScopedWindow<HookDialog> dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t));
  EXPECT_TRUE(dlg.IsWindowVisible());
  EXPECT_FALSE(dlg.IsModal());
  // For a modeless dialog, Escape hides it but keeps its window.
  Screen().PressKey(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
}

TEST_F(DialogTest, ADialogDeletedWhileItsWindowLivesIsRecordedOnceAndTakesItsControlsAlong) {
  // A baseline, because other tests may already have raised the count.
  const int before = DeletedWithLiveWindowCount();
  HWND dialog, control;
  {
    ToleratedDeletion tolerated;
    auto dlg = std::make_unique<HookDialog>(FormTemplate());
    ASSERT_TRUE(dlg->CreateIndirect(FormTemplate()));
    dialog = dlg->m_hWnd;
    control = dlg->GetDlgItem(kName)->m_hWnd;
    // Deleting the object while its window lives destroys both the dialog's window and its
    // controls' windows. Only the dialog's deletion is counted.
    dlg.reset();
  }
  // One broken rule, the dialog's: its controls' windows went before their
  // objects did.
  EXPECT_EQ(DeletedWithLiveWindowCount(), before + 1);
  EXPECT_FALSE(::IsWindow(dialog));
  EXPECT_FALSE(::IsWindow(control));
}

}  // namespace
}  // namespace test
}  // namespace kiv
