/*
 * Checks the message box as the answerer sees it and as input answers it. While the box is up, the
 * request carries the text, caption, type and owner, the box is visible and its owner is disabled;
 * afterwards the owner is enabled again and the box is gone. Other tests answer through keys and
 * through a click on a button, and check that a long unbroken text and the OK button stay inside
 * the box.
 */
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"

namespace kiv {
namespace test {
namespace {

using MessageBoxTest = AnsweredBoxesTest;

TEST_F(MessageBoxTest, AnswererSeesTheBoxUpAndItsAnswerIsReturned) {
  TestWnd* main = Top("main", CRect(0, 0, 800, 600));
  ui::MessageBoxRequest seen;
  bool visible = false, ownerDisabled = false;
  ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest& r) {
    seen = r;
    visible = ::IsWindowVisible(r.box) != FALSE;
    ownerDisabled = !main->IsWindowEnabled();
    return IDNO;
  });
  EXPECT_EQ(MessageBox(main->m_hWnd, "确认退出吗？", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen.text, "确认退出吗？");
  EXPECT_EQ(seen.caption, "提示");
  EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(seen.owner, main->m_hWnd);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(main->IsWindowEnabled());
  EXPECT_FALSE(::IsWindow(seen.box));

  // The answerer set above stays in place, so this still answers IDNO; AfxMessageBox takes no
  // caption of its own and shows the one set here.
  ui::SetMessageBoxTitle("终端");
  EXPECT_EQ(AfxMessageBox("x"), IDNO);
  EXPECT_EQ(seen.caption, "终端");
}

TEST_F(MessageBoxTest, KeysAnswerAsTheButtonsAllow) {
  struct Case {
    const char* name;
    UINT type;
    std::vector<UINT> keys;
    int answer;
  };
  // Esc answers OK in a box that has only OK, and Cancel where there is one; otherwise it is
  // ignored. In the Yes/No case, Tab then moves to No and Enter answers IDNO.
  const std::vector<Case> cases = {
      {"Enter in an OK box", MB_OK, {VK_RETURN}, IDOK},
      {"Esc in an OK box answers OK", MB_OK | MB_ICONWARNING, {VK_ESCAPE}, IDOK},
      {"Esc cancels", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
      {"Enter picks the first button", MB_YESNO, {VK_RETURN}, IDYES},
      {"second default button", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {"Esc is ignored without Cancel", MB_YESNO, {VK_ESCAPE, VK_TAB, VK_RETURN}, IDNO},
      {"Esc in Yes/No/Cancel", MB_YESNOCANCEL | MB_ICONERROR, {VK_ESCAPE}, IDCANCEL},
  };
  for (const auto& c : cases) {
    ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest&) {
      // The answer expected is the one the keys give, so the 0 returned here is not what the box
      // answers.
      for (UINT k : c.keys) Screen().PressKey(k);
      return 0;
    });
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.answer) << c.name;
    // Drains what the closed box left queued before the next case runs.
    Pump();
  }
}

TEST_F(MessageBoxTest, ClickingAButtonAnswersWithIt) {
  ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest& r) {
    HWND no = ::GetDlgItem(r.box, IDNO);
    EXPECT_NE(no, nullptr);
    Screen().Click(CenterOnScreen(no));
    return 0;
  });
  EXPECT_EQ(MessageBox(nullptr, "a longer line of text that the box must make room for", nullptr, MB_YESNOCANCEL),
            IDNO);
}

TEST_F(MessageBoxTest, TheTextFitsInsideTheBox) {
  ui::SetMessageBoxAnswererForTesting([&](const ui::MessageBoxRequest& r) {
    CRect box, text, ok;
    ::GetWindowRect(r.box, &box);
    ::GetWindowRect(::GetDlgItem(r.box, 0xFFFF), &text);
    ::GetWindowRect(::GetDlgItem(r.box, IDOK), &ok);
    CRect inter;
    EXPECT_TRUE(inter.IntersectRect(box, text) && inter == text);
    EXPECT_TRUE(inter.IntersectRect(box, ok) && inter == ok);
    EXPECT_LE(text.bottom, ok.top);
    return IDOK;
  });
  // Three hundred letters with no space give the layout no place to break a word.
  std::string longText(300, 'w');
  EXPECT_EQ(MessageBox(nullptr, longText.c_str(), "t", MB_OK | MB_ICONINFORMATION), IDOK);
}

}  // namespace
}  // namespace test
}  // namespace kiv
