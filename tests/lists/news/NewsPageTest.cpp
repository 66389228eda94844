// The news page: the titles laid out over the two lists by parity (five
// give the left rows 0, 2, 4 and the right 1, 3; one leaves the right list
// empty; 1025 keep 1024), the stand-in's titles fetched on a worker, a
// failed fetch showing nothing, one list's focus clearing the other's
// selection, the placements, and the plain consultation dialog its
// message runs modally.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "net/KivMessages.h"
#include "platform/ui/Dialog.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/chrome/KivDesk_Dlg_Zixun.h"
#include "tests/lists/ListPageTestSupport.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::test {
namespace {

// n records as the service sends them, quoted; no text at all for none.
std::string NewsText(int n) {
  if (n == 0) return "";
  std::string text = "\"";
  for (int i = 0; i < n; ++i) {
    if (i) text += "^^";
    text += std::to_string(i) + "^t" + std::to_string(i) + "^10:" + std::to_string(10 + i % 50);
  }
  return text + "\"";
}

class NewsPageTest : public ListPageTest {
 protected:
  void ClosePages() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
  }
  // webHost: the stand-in's, or a host nothing answers on.
  CKivDesk_Wnd_Zixun& Open(std::string webHost = "") {
    if (webHost.empty()) webHost = "127.0.0.1:" + std::to_string(server_.HttpPort());
    page_ = std::make_unique<CKivDesk_Wnd_Zixun>(Services(), webHost);
    OpenPage(*page_, "CKivDesk_Wnd_Zixun", 169);
    return *page_;
  }
  // The page's own fetch answered first, so that a posted text is the last.
  void WaitForTheFetch() {
    ASSERT_TRUE(PumpUntil([&] { return !page_->FetchRunning(); }));
    Pump();
  }
  void Post(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]());
    std::memcpy(copy.get(), text.data(), text.size());
    PostOwned(page_->m_hWnd, WM_KIV_NEWS_TEXT, std::move(copy), static_cast<LPARAM>(text.size()));
    Pump();
  }
  std::unique_ptr<CKivDesk_Wnd_Zixun> page_;
};

TEST_F(NewsPageTest, ShowsTheStandinsTwentyTitlesOnAWorker) {
  Open();
  ASSERT_TRUE(PumpUntil([&] { return page_->Left()->GetRowCount() + page_->Right()->GetRowCount() == 20; }));
  EXPECT_EQ(page_->Left()->GetRowCount(), 10);
  EXPECT_EQ(page_->Right()->GetRowCount(), 10);
  KivListCell time;
  ASSERT_TRUE(page_->Right()->GetCellAt(9, 1, &time));
  EXPECT_EQ(std::strchr(time.value, '"'), nullptr) << "the closing quote is dropped";
}

struct SplitCase {
  const char* name;
  int records;
  std::vector<std::string> left, right;
};

TEST_F(NewsPageTest, LaysTheTitlesOutByParity) {
  Open();
  WaitForTheFetch();
  const SplitCase cases[] = {
      {"five", 5, {"t0", "t2", "t4"}, {"t1", "t3"}},
      {"one", 1, {"t0"}, {}},
      {"none", 0, {}, {}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    Post(NewsText(c.records));
    EXPECT_EQ(Shown(*page_->Left(), 0), c.left);
    EXPECT_EQ(Shown(*page_->Right(), 0), c.right);
  }
  Post(NewsText(1025));
  EXPECT_EQ(page_->Left()->GetRowCount() + page_->Right()->GetRowCount(), 1024);
}

TEST_F(NewsPageTest, AFailedFetchShowsNothing) {
  server_.Http().FailEndpoint("/KivStockWcf/", 500);
  Open();
  WaitForTheFetch();
  EXPECT_EQ(page_->Left()->GetRowCount(), 0);
  EXPECT_EQ(page_->Right()->GetRowCount(), 0);
}

TEST_F(NewsPageTest, FocusingOneListClearsTheOthersSelection) {
  Open();
  WaitForTheFetch();
  Post(NewsText(6));
  page_->Left()->SetSelectedRow(1);
  page_->Right()->SetSelectedRow(2);
  page_->Right()->SetFocus();
  Pump();
  EXPECT_EQ(page_->Left()->GetSelectedRow(), -1);
  EXPECT_EQ(page_->Right()->GetSelectedRow(), 2);
  page_->Left()->SetSelectedRow(0);
  page_->Left()->SetFocus();
  Pump();
  EXPECT_EQ(page_->Right()->GetSelectedRow(), -1);
  EXPECT_EQ(page_->Left()->GetSelectedRow(), 0);
}

TEST_F(NewsPageTest, CompactShowsTheLeftListAloneAndFullBothHalves) {
  CKivDesk_Wnd_Zixun& page = Open();
  page.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_TRUE(Visible(page.Left()));
  EXPECT_FALSE(Visible(page.Right()));
  page.PlacePane(2, CRect(0, 0, 801, 500));
  Pump();
  EXPECT_TRUE(Visible(page.Right()));
  CRect left;
  page.Left()->GetClientRect(&left);
  EXPECT_EQ(left.Width(), 400);
  EXPECT_EQ(page.Left()->GetColumnWidth(0), 280);
  EXPECT_EQ(page.Left()->GetColumnWidth(1), 120);
}

TEST_F(NewsPageTest, ItsDialogMessageRunsTheConsultationDialogModally) {
  CKivDesk_Wnd_Zixun& page = Open();
  WaitForTheFetch();
  // A helper window's timer, which runs inside the modal loop, closes the
  // dialog with its button once it is the active window.
  TestWnd* driver = Top("driver", CRect(0, 0, 1, 1), WS_POPUP);
  std::string caption;
  int ticks = 0;
  driver->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg != WM_TIMER) return false;
    CWnd* active = CWnd::FromHandle(::GetActiveWindow());
    if (caption.empty() && active && active->GetDlgItem(IDOK) && active->m_hWnd != page.m_hWnd) {
      active->GetWindowText(caption);
      active->PostMessage(WM_COMMAND, IDOK, 0);
    } else if (++ticks < 1000) {
      clock_.Advance(10);
    }
    return true;
  };
  driver->SetTimer(1, 10);
  clock_.Advance(10);
  page.SendMessage(WM_KIV_NEWS_DIALOG, 0, 0);  // returns once the dialog has ended
  driver->KillTimer(1);
  EXPECT_EQ(caption, "资讯");
}

TEST_F(NewsPageTest, TheConsultationDialogIsAPlainDialogOnItsTemplate) {
  CKivDesk_Dlg_Zixun dialog(parent_);
  ASSERT_TRUE(dialog.Create(kIddZixun, parent_));
  ASSERT_NE(dialog.GetDlgItem(IDOK), nullptr);
  Pump();
  dialog.DestroyWindow();
}

}  // namespace
}  // namespace kiv::test
