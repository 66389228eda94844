// The risk disclosure: its reading gate in mode 1 (what is shown as the
// view is scrolled and the box ticked, and what each button and key
// answers), mode 2's single button, and the authored text with its
// formatted sentences.
#include "shell/account/MZSMDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/RichTextView.h"
#include "shell/account/AccountIds.h"
#include "shell/account/RiskDisclosureText.h"
#include "tests/shell/ModalDriver.h"
#include "tests/shell/ShellTestSupport.h"

namespace kiv::test {
namespace {

// What the dialog shows, as one word per element: "hint", "box", "accept",
// "decline", "close".
std::string RiskShown(CMZSMDlg& dlg) {
  std::string shown;
  // The order of this table fixes the order of the words, so an expected string such as "box
  // accept decline close" lists the shown elements in this order, whatever their places on screen.
  const std::pair<int, const char*> items[] = {{kIdcRiskHint, "hint"},
                                               {kIdcRiskConsent, "box"},
                                               {kIdcDialogAccept, "accept"},
                                               {kIdcDialogDecline, "decline"},
                                               {kIdcDialogClose, "close"}};
  for (const auto& item : items) {
    CWnd* w = dlg.GetDlgItem(item.first);
    // A control the dialog lacks (GetDlgItem gives null) counts as hidden, so it adds no word; a
    // space goes before every word but the first.
    if (w != nullptr && w->IsWindowVisible()) shown += std::string(shown.empty() ? "" : " ") + item.second;
  }
  return shown;
}

// Walks the runs adding up their lengths and returns the run whose span holds offset: with runs of
// 3 and 5, offset 4 fails the first (4 < 3 is false, at becomes 3) and falls in the second (4 <
// 8). An offset past the end, such as npos from a failed find, gives a default TextRun.
TextRun RunAt(CRichTextView& view, size_t offset) {
  size_t at = 0;
  for (const TextRun& run : view.GetRuns()) {
    if (offset < at + run.text.size()) return run;
    at += run.text.size();
  }
  return TextRun{};
}

class MZSMDlgTest : public ShellWindowTest {
 protected:
  CPoint CentreOf(CMZSMDlg& dlg, int id) {
    CRect r;
    dlg.GetDlgItem(id)->GetWindowRect(&r);
    return r.CenterPoint();
  }
  // Waits until the dialog is up and has handled what it posted itself
  // while opening (the view's scroll to the top, the gate's first look).
  bool Opened(ModalDriver& d, CMZSMDlg& dlg) {
    // Visibility alone is not enough: the pump afterwards lets the dialog handle what it posted to
    // itself, so the first check sees the gate's own first look.
    if (!d.WaitOnUi([&] { return ::IsWindowVisible(dlg.m_hWnd) != FALSE; })) return false;
    d.OnUi([&] { Pump(); });
    return true;
  }
  // Each action is handled before it returns (the input pumped), so that
  // what the dialog shows next is the action's doing.
  //
  // The user's pointer moves over the dialog's body (below the view): the
  // gate looks again if the view has scrolled.
  void Nudge(ModalDriver& d, CMZSMDlg& dlg) {
    d.OnUi([&] {
      CRect r;
      dlg.GetWindowRect(&r);
      // nudge_ alternates x between left + 5 and left + 6, so each nudge is a move to a point
      // other than the last one; y stays 10 pixels above the bottom edge, on the body below the
      // view.
      Screen().MoveMouse(CPoint(r.left + 5 + (nudge_++ % 2), r.bottom - 10));
      Pump();
    });
  }
  void Click(ModalDriver& d, CMZSMDlg& dlg, int id) {
    d.OnUi([&] {
      Screen().Click(CentreOf(dlg, id));
      Pump();
    });
  }
  void Key(ModalDriver& d, UINT key) {
    d.OnUi([&] {
      Screen().PressKey(key);
      Pump();
    });
  }
  // Scrolls the view to pos as its scroll bar would, and moves the pointer.
  void ScrollTo(ModalDriver& d, CMZSMDlg& dlg, int pos) {
    d.OnUi([&] {
      // SetScrollPos alone changes only the view; the nudge that follows is what lets the gate
      // look at the new position.
      dlg.View()->SetScrollPos(pos);
      Pump();
    });
    Nudge(d, dlg);
  }
  bool Shows(ModalDriver& d, CMZSMDlg& dlg, const std::string& expected, std::string* last) {
    // Stores what was last seen in *last even on a mismatch, so a failing step can report what the
    // dialog showed instead.
    return d.AskUi([&] { return (*last = RiskShown(dlg)) == expected; });
  }

  int nudge_ = 0;
};

TEST_F(MZSMDlgTest, TheGateOpensAtTheBottomAndTheTickShowsTheChoice) {
  CMZSMDlg dlg(1);
  std::string last;
  std::vector<std::string> failures;
  // Failures are collected rather than asserted, so one wrong step does not hide the ones after
  // it; all are printed together at the end.
  auto expect = [&](ModalDriver& d, const char* step, const std::string& shown) {
    if (!Shows(d, dlg, shown, &last)) failures.push_back(std::string(step) + ": shows \"" + last + "\"");
  };
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    expect(d, "never scrolled", "hint close");
    Nudge(d, dlg);
    // Enter before the tick must not end the dialog: the script goes on and the final result is
    // checked to be the later Enter's IDOK.
    Key(d, VK_RETURN);  // accepts nothing yet
    expect(d, "Enter before the tick", "hint close");

    int highest = 0;
    d.OnUi([&] {
      int lowest = 0;
      dlg.View()->GetScrollRange(&lowest, &highest);
    });
    ASSERT_GT(highest, 400) << "the text is far longer than the view";
    // Worked example: with highest = 800 the threshold is 800 - 200 = 600; at 600 the hint still
    // shows and at 601 the box does, so the gate opens strictly past three quarters.
    const int threshold = highest - highest / 4;
    ScrollTo(d, dlg, threshold);
    expect(d, "at three quarters", "hint close");
    ScrollTo(d, dlg, threshold + 1);
    expect(d, "past three quarters", "box close");
    // Going back 40 below the threshold hides the box again: before the tick, what is shown
    // follows the current position, not the furthest reached.
    ScrollTo(d, dlg, threshold - 40);
    expect(d, "scrolled back up", "hint close");

    // The user's way down: into the view, then End.
    Click(d, dlg, kIdcRiskText);
    Key(d, VK_END);
    Nudge(d, dlg);
    expect(d, "at the bottom", "box close");
    // Only the tick brings the accept and decline buttons; unticking takes them away again.
    Click(d, dlg, kIdcRiskConsent);
    expect(d, "ticked", "box accept decline close");
    Click(d, dlg, kIdcRiskConsent);
    expect(d, "unticked", "box close");
    Click(d, dlg, kIdcRiskConsent);
    // Once ticked, scrolling back to the top keeps the buttons, so the tick, not the position,
    // holds the choice open.
    ScrollTo(d, dlg, 0);
    expect(d, "ticked, then scrolled up", "box accept decline close");
    Key(d, VK_RETURN);  // Enter accepts now
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(MZSMDlgTest, EachButtonAndKeyGivesItsAnswer) {
  enum class Via { kClose, kDecline, kAccept, kEscape, kScrollBarThenAccept };
  struct Case {
    const char* name;
    Via via;
    INT_PTR result;
  };
  const Case cases[] = {{"never scrolled, the close button", Via::kClose, IDCANCEL},
                        {"ticked, declined", Via::kDecline, IDCANCEL},
                        {"ticked, accepted", Via::kAccept, IDOK},
                        {"Esc", Via::kEscape, IDCANCEL},
                        {"the scroll bar's thumb dragged down, ticked, accepted", Via::kScrollBarThenAccept, IDOK}};
  // Each case makes its own dialog and driver, so no state carries from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMZSMDlg dlg(1);
    std::string last;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      // The close and Esc cases end the dialog without scrolling or ticking; returning the void
      // call ends the script there.
      if (c.via == Via::kClose) return Click(d, dlg, kIdcDialogClose);
      if (c.via == Via::kEscape) return Key(d, VK_ESCAPE);
      if (c.via == Via::kScrollBarThenAccept) {
        // The bar right of the view: its thumb from the top to the bottom.
        CRect view;
        d.OnUi([&] { dlg.GetDlgItem(kIdcRiskText)->GetWindowRect(&view); });
        // The bar's middle column: the view's right edge, the gap, then half the bar's width.
        const int x = view.right + CMZSMDlg::kScrollGap + CMZSMDlg::kScrollWidth / 2;
        // Pressed near the thumb's top, dragged 40 pixels below the view and released there, the
        // thumb is expected at the bottom; the wait then requires the position to equal the
        // range's upper end.
        d.OnUi([&] { Screen().PressButton(CPoint(x, view.top + 4)); });
        d.OnUi([&] { Screen().MoveMouse(CPoint(x, view.bottom + 40)); });
        d.OnUi([&] { Screen().ReleaseButton(CPoint(x, view.bottom + 40)); });
        ASSERT_TRUE(d.WaitOnUi([&] {
          int lowest = 0, highest = 0;
          dlg.View()->GetScrollRange(&lowest, &highest);
          return dlg.View()->GetScrollPos() == highest;
        }));
      } else {
        // A position far beyond any range; the next check requires the gate to open, as it does at
        // the bottom.
        ScrollTo(d, dlg, 100000);
      }
      Nudge(d, dlg);
      ASSERT_TRUE(Shows(d, dlg, "box close", &last)) << last;
      Click(d, dlg, kIdcRiskConsent);
      ASSERT_TRUE(Shows(d, dlg, "box accept decline close", &last)) << last;
      // Only the decline case presses decline; every other case that reaches here accepts.
      Click(d, dlg, c.via == Via::kDecline ? kIdcDialogDecline : kIdcDialogAccept);
    });
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(MZSMDlgTest, ATextThatNeedsNoScrollingOpensTheGateOnceShown) {
  CMZSMDlg dlg(1);
  // A text this short fits in the view, so there is nothing to scroll.
  dlg.SetText("风险揭示\n\n短文。");
  std::string last;
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));  // no pointer moves: the dialog looks by itself
    EXPECT_TRUE(Shows(d, dlg, "box close", &last)) << last;
    Click(d, dlg, kIdcRiskConsent);
    Click(d, dlg, kIdcDialogAccept);
  });
  EXPECT_EQ(result, IDOK);
}

TEST_F(MZSMDlgTest, ReadingModeHasOneButtonThatAnswersOk) {
  // A key of 0 means the accept button is clicked instead of a key being pressed.
  for (UINT key : {0u, static_cast<UINT>(VK_ESCAPE)}) {
    CMZSMDlg dlg(2);
    std::string shown;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      ScrollTo(d, dlg, 100000);
      d.OnUi([&] {
        Pump();
        shown = RiskShown(dlg);
      });
      // Esc is expected to give IDCANCEL even in this mode, while the button gives IDOK.
      if (key != 0) return Key(d, key);
      Click(d, dlg, kIdcDialogAccept);
    });
    // After scrolling to the end, mode 2 still shows only the one button: no hint, box, decline or
    // close.
    EXPECT_EQ(shown, "accept");
    EXPECT_EQ(result, key == 0 ? IDOK : IDCANCEL);
  }
}

TEST_F(MZSMDlgTest, ShowsTheTextInItsOrderWithItsSentencesFormatted) {
  const std::string text = kRiskDisclosureText;
  size_t lines = 1;
  // Counts lines as newlines plus one, so 55 lines means 54 newline characters; the size bounds
  // below are in bytes of the string.
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 55u);
  EXPECT_GT(text.size(), 3600u);
  EXPECT_LT(text.size(), 4100u);

  CMZSMDlg dlg(2);
  std::string plain;
  std::vector<TextRun> runs;
  TextRun title, declaration, heading, body, closing;
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    d.OnUi([&] {
      CRichTextView& view = *dlg.View();
      plain = view.GetPlainText();
      title = RunAt(view, plain.find(kRiskDisclosureTitle));
      // Ten bytes past the declaration's start, so the run checked lies inside it rather than at
      // its first byte.
      declaration = RunAt(view, plain.find(kRiskDeclaration) + 10);
      heading = RunAt(view, plain.find(kRiskDisclaimerHeading));
      body = RunAt(view, plain.find("尊敬的客户："));
      closing = RunAt(view, plain.find("股市有风险，入市须谨慎！"));
      // The text is read and the dialog closed in the same UI step; the result is not checked
      // here.
      dlg.EndDialog(IDOK);
    });
  });
  // The view's plain text must equal the authored text exactly, newlines included.
  EXPECT_EQ(plain, text);
  const char* const inOrder[] = {kRiskDisclosureTitle,
                                 "尊敬的客户：",
                                 "中华人民共和国证券法",
                                 "一、",
                                 "用户服务协议",
                                 "二、",
                                 "三、",
                                 "四、",
                                 "五、",
                                 "翠溪证券提示：投资有风险，入市需谨慎。",
                                 kRiskDeclaration,
                                 "用户签名：",
                                 "签署日期：",
                                 kRiskDisclaimerHeading,
                                 "七、",
                                 "翠溪证券股份有限公司",
                                 "股市有风险，入市须谨慎！"};
  size_t at = 0;
  for (const char* sentence : inOrder) {
    // Each search starts where the previous sentence was found, so the sentences must appear in
    // this sequence; a missing one leaves at unchanged, so the ones after it are still checked.
    const size_t found = plain.find(sentence, at);
    EXPECT_NE(found, std::string::npos) << "in order: " << sentence;
    if (found != std::string::npos) at = found;
  }
  // Title and heading are bold at 11 points, the declaration bold at 9, and the body and closing
  // plain, the body at 9.
  EXPECT_TRUE(title.bold);
  EXPECT_EQ(title.pointSize, 11);
  EXPECT_TRUE(declaration.bold);
  EXPECT_EQ(declaration.pointSize, 9);
  EXPECT_TRUE(heading.bold);
  EXPECT_EQ(heading.pointSize, 11);
  EXPECT_FALSE(body.bold);
  EXPECT_EQ(body.pointSize, 9);
  EXPECT_FALSE(closing.bold);
}

}  // namespace
}  // namespace kiv::test
