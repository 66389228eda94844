// The main dialog's F10 page in a test host against the stand-in: the
// local text the stand-in's generator makes, written as Data/600202.txt,
// and the page made hidden as the main dialog makes it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panes/f10/F10Ids.h"
#include "panes/f10/KivDesk_F10StockInfo.h"
#include "panes/f10/KivDesk_F10Wnd.h"
#include "panes/model/F10Texts.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "shell/controls/EditEx.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/look/ShellIds.h"
#include "tests/panes/QuotePanesTestSupport.h"
#include "tools/standin/serve/F10Replies.h"

namespace kiv::test {

inline const std::vector<UINT> kF10Resources = {161, 160, 162, 215, 214, 182, 181};

class F10PageTest : public QuotePaneTest {
 protected:
  void TearDown() override {
    service_.Shutdown();
    if (page_) page_->DestroyWindow();
    page_.reset();
    QuotePaneTest::TearDown();
  }
  void WriteText(const std::string& text) {
    const std::string path = NativePath(GetDataFolder() + "/600202.txt");
    ASSERT_TRUE(CreateFolders(NativePath(GetDataFolder()), 0755));
    ASSERT_TRUE(ReplaceFileAtomically(path, text, 0644));
  }
  // As the main dialog makes it: hidden, in its page rectangle.
  CKivDesk_F10Wnd& OpenPage() {
    TestWnd* main = Top("main", CRect(0, 0, 1500, 600));
    page_ = std::make_unique<CKivDesk_F10Wnd>(kF10Resources, services_);
    EXPECT_TRUE(page_->CreatePage("CKivDesk_Wnd_Invesment", WS_CHILD, CRect(0, 0, 1500, 600), main, 70003));
    Pump();
    return *page_;
  }
  void ShowPage() {
    page_->ShowWindow(SW_SHOW);
    Pump();
  }
  std::string EditText() {
    std::string text;
    page_->Edit()->GetWindowText(text);
    return text;
  }
  std::string Section(const std::string& title) {
    std::string section;
    EXPECT_TRUE(ExtractMarkedSection(standin::F10LocalPageText(), "☆" + title + "☆", &section)) << title;
    return section;
  }
  void ClickItem(int strip, int item) {
    CKivDesk_Wnd_Tab& tab = *page_->Strip(strip);
    RECT r{};
    ASSERT_TRUE(tab.GetItemRect(item, &r));
    CPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    tab.ClientToScreen(&p);
    Screen().Click(p);
    Pump();
  }
  size_t QuoteRequests() {
    Probe();
    return Logged(DT_QUOTE);
  }

  std::unique_ptr<CKivDesk_F10Wnd> page_;
};

}  // namespace kiv::test
