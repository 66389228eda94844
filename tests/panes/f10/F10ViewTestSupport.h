// The stock view's F10 viewer headless against the stand-in's F10 texts:
// the viewer in a stand-in stock view (StandInDeskPage, whose stock the
// viewer's tab rule reads), its cache in the test's data folder and the
// F10 host pointing at the stand-in's HTTP port.
#pragma once

#include <memory>
#include <string>

#include "net/KivMessages.h"
#include "panes/f10/F10Ids.h"
#include "panes/f10/KivDesk_Wnd_TabF10.h"
#include "panes/f10/Kiv_Wnd_F10View.h"
#include "platform/net/HttpTransport.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "shell/controls/EditEx.h"
#include "shell/plugins/StandInDeskPage.h"
#include "tests/panes/QuotePanesTestSupport.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/F10Replies.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test {

constexpr StockId kShenzhenShare = (kMarketShenzhen << 24) | 1;

class F10ViewTest : public QuotePaneTest {
 protected:
  void SetUp() override {
    QuotePaneTest::SetUp();
    const std::string host = "127.0.0.1:" + std::to_string(server_.HttpPort());
    services_.f10Host = [host] { return host; };
  }
  void TearDown() override {
    service_.Shutdown();
    if (view_) view_->DestroyWindow();
    view_.reset();
    if (deskView_) deskView_->DestroyWindow();
    deskView_.reset();
    QuotePaneTest::TearDown();
  }

  // The viewer over a stand-in stock view of this size showing `stock`.
  CKiv_Wnd_F10View& OpenViewer(StockId stock, int width = 800, int height = 500) {
    deskView_ = std::make_unique<StandInDeskPage>("stock view");
    EXPECT_TRUE(deskView_->CreatePage("", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 162));
    deskView_->SetStock(&stock);
    view_ = std::make_unique<CKiv_Wnd_F10View>(165, 163, 164, services_);
    EXPECT_TRUE(view_->CreatePane("", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), deskView_.get(), 70003));
    view_->SetStock(stock);
    Pump();
    return *view_;
  }
  // As the stock view opens the page: the stock, then the load.
  void Load(StockId stock) {
    view_->SetStock(stock);
    view_->PostMessage(WM_KIV_F10_LOAD, 0, 0);
    Pump();
  }
  bool WaitForDownloads() {
    return PumpUntil([&] { return view_->DownloadsOut() == 0; }, 60000);
  }
  COLORREF ViewerPixel(int x, int y) {
    CPoint p(x, y);
    view_->ClientToScreen(&p);
    return Screen().ScreenPixel(p.x, p.y);
  }
  std::string EditText() {
    std::string text;
    view_->Edit()->GetWindowText(text);
    return text;
  }
  std::string CacheFile(StockId stock) {
    std::string text;
    ReadWholeFile(NativePath(F10CachePath(stock)), &text);
    return text;
  }
  bool HasCacheFile(StockId stock) {
    std::string text;
    return ReadWholeFile(NativePath(F10CachePath(stock)), &text);
  }
  void WriteCache(StockId stock, const std::string& text) {
    const std::string path = NativePath(F10CachePath(stock));
    ASSERT_TRUE(CreateFolders(path.substr(0, path.rfind('/')), 0755));
    ASSERT_TRUE(ReplaceFileAtomically(path, text, 0644));
  }
  // The text as the stand-in serves it.
  std::string Served(StockId stock) {
    std::string body;
    const HttpTransportResult r =
        HttpTransportGet(F10Url("127.0.0.1:" + std::to_string(server_.HttpPort()), stock), &body);
    EXPECT_EQ(r.status, 200);
    return body;
  }
  std::vector<std::string> ServedTitles(StockId stock) {
    const standin::Universe& u = server_.Service().GetUniverse();
    return standin::F10SectionTitles(u, *u.Find(stock));
  }
  std::vector<std::string> ViewerTitles() {
    std::vector<std::string> titles;
    for (int i = 0; i < view_->SectionCount(); ++i) titles.push_back(view_->SectionTitle(i));
    return titles;
  }

  std::unique_ptr<StandInDeskPage> deskView_;
  std::unique_ptr<CKiv_Wnd_F10View> view_;
};

}  // namespace kiv::test
