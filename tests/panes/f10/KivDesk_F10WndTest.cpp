// The main dialog's F10 page in a test host, over the stand-in's local
// text: the sections of both strips by marker, the section kept across
// repaints, the missing marker and file, and the quote panel of 600202
// that asks only once its page has been shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gdi/Surface.h"
#include "tests/panes/f10/F10PageTestSupport.h"

namespace kiv::test {
namespace {

TEST_F(F10PageTest, ShowsTheSectionOfEachStripItemAndKeepsItAcrossRepaints) {
  WriteText(standin::F10LocalPageText());
  CKivDesk_F10Wnd& page = OpenPage();
  EXPECT_EQ(EditText(), "") << "hidden: never painted";
  ShowPage();
  EXPECT_EQ(EditText(), Section("最新提示"));
  struct Step {
    int strip, item;
    const char* title;
  };
  const Step steps[] = {{1, 3, "主力追踪"}, {0, 4, "股本股改"}, {1, 0, "公司大事"}};
  for (const Step& s : steps) {
    ASSERT_NO_FATAL_FAILURE(ClickItem(s.strip, s.item));
    const std::string shown = EditText();
    EXPECT_EQ(shown, Section(s.title));
    EXPECT_EQ(shown.rfind("☆" + std::string(s.title) + "☆", 0), 0u) << s.title;
    EXPECT_EQ(shown.find("☆", 2 + std::string(s.title).size() + 2), std::string::npos) << "up to the next marker";
    page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    Pump();
    EXPECT_EQ(EditText(), shown) << "a repaint keeps the chosen section";
  }
  // The last section runs to the end of the file less its closing 3 bytes.
  ASSERT_NO_FATAL_FAILURE(ClickItem(1, 7));
  const std::string text = standin::F10LocalPageText();
  const size_t at = text.find("☆关联个股☆");
  EXPECT_EQ(EditText(), text.substr(at, text.size() - 3 - at));
  // Its pixels: the edit's yellow text on black below the strips.
  const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
  int yellow = 0;
  for (int y = 66 + 44; y < 300; ++y) {
    for (int x = 0; x < 600; ++x) yellow += screen->PixelAt(x, y) == kF10PageEditText ? 1 : 0;
  }
  EXPECT_GT(yellow, 50);
}

TEST_F(F10PageTest, AMissingMarkerSaysSoAndAMissingFileChangesNothing) {
  struct Case {
    const char* name;
    bool file;
    std::string text;
    const char* shown;
  };
  std::string withoutFirst = standin::F10LocalPageText();
  withoutFirst.replace(withoutFirst.find("☆最新提示☆"), std::string("☆最新提示☆").size(), "最新提示");
  const Case cases[] = {{"no 最新提示 marker", true, withoutFirst, "暂无内容"}, {"no file", false, "", ""}};
  for (const Case& c : cases) {
    if (c.file) WriteText(c.text);
    if (!c.file) std::remove(NativePath(GetDataFolder() + "/600202.txt").c_str());
    OpenPage();
    ShowPage();
    EXPECT_EQ(EditText(), c.shown) << c.name;
    page_->DestroyWindow();
    page_.reset();
  }
}

TEST_F(F10PageTest, TheQuotePanelAsksOnlyOnceItsPageWasShownAndThenEveryTwoMinutes) {
  WriteText(standin::F10LocalPageText());
  CKivDesk_F10Wnd& page = OpenPage();
  CKivDesk_F10StockInfo& panel = *page.QuotePanel();
  EXPECT_EQ(panel.CurrentStock(), kF10PageStock);
  Advance(kF10QuoteMs);
  EXPECT_EQ(QuoteRequests(), 0u) << "never shown, it asks nothing";
  ShowPage();
  BS5Record record{};
  ASSERT_TRUE(PumpUntil([&] { return panel.CopyRecord(record); }, 60000));
  EXPECT_EQ(record.stock, kF10PageStock);
  EXPECT_EQ(QuoteRequests(), 1u);
  Advance(kF10QuoteMs);
  EXPECT_EQ(QuoteRequests(), 2u);
  page.ShowWindow(SW_HIDE);
  Advance(kF10QuoteMs);
  EXPECT_EQ(QuoteRequests(), 2u) << "hidden, it waits";
  page.ShowWindow(SW_SHOW);
  Advance(kF10QuoteMs);
  EXPECT_EQ(QuoteRequests(), 3u);

  // The quote line in the panel's corner: a price coloured by its change.
  panel.Invalidate(FALSE);
  Pump();
  const std::unique_ptr<gdi::Surface> screen = Screen().ComposeScreen();
  int coloured = 0;
  for (int y = 1; y < 65; ++y) {
    for (int x = 100; x < 199; ++x) {
      const COLORREF pixel = screen->PixelAt(x, y);
      coloured += pixel == kRise || pixel == kFall || pixel == kText ? 1 : 0;
    }
  }
  EXPECT_GT(coloured, 20);

  // A record posted to it is taken over; a null one is ignored.
  record.last = 77777;
  panel.PostMessage(WM_KIV_F10_QUOTE_RECORD, 0, 0);
  PostOwned(panel.m_hWnd, WM_KIV_F10_QUOTE_RECORD, std::make_unique<BS5Record>(record));
  Pump();
  ASSERT_TRUE(panel.CopyRecord(record));
  EXPECT_EQ(record.last, 77777);
}

}  // namespace
}  // namespace kiv::test
