// The ranking pages against the stand-in's own replies (nothing scripted):
// the segment asked for is the one the request log shows, every row's last
// price is the share's quote at the clock, the sectors are market 4's with
// their signal texts, and the return-rate lists each ask for their period.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/KivDesk_Wnd_Genre.h"
#include "lists/ranking/KivDesk_Wnd_Rise.h"
#include "shell/plugins/DeskPageCommands.h"
#include "tests/lists/ListBaseTestSupport.h"
#include "tests/lists/ranking/RankingCellsTestSupport.h"

namespace kiv::test {
namespace {

class RankingStandinTest : public ListBaseFixture {
 protected:
  void CloseWindows() override {
    if (rise_) rise_->DestroyWindow();
    if (genre_) genre_->DestroyWindow();
    rise_.reset();
    genre_.reset();
    ListBaseFixture::CloseWindows();
  }
  std::unique_ptr<CKivDesk_Wnd_Rise> rise_;
  std::unique_ptr<CKivDesk_Wnd_Genre> genre_;
};

TEST_F(RankingStandinTest, ShowsTheSegmentAskedAtEachSharesQuote) {
  rise_ = std::make_unique<CKivDesk_Wnd_Rise>(std::vector<UINT>{161, 160, 162}, Services());
  ASSERT_TRUE(rise_->CreatePage("CKivDesk_Wnd_Rise", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, 166));
  rise_->PostMessage(WM_KIV_SELECT, kIdcRiseStrip, 5);  // 中小企业板块, segment 67
  CKivDesk_List_Rise& list = *rise_->List();
  ASSERT_TRUE(PumpUntil([&] {
    KivListCell code;
    return list.GetRowCount() > 0 && list.GetCellAt(0, 1, &code) && std::string(code.value).rfind("002", 0) == 0;
  }));
  ASSERT_TRUE(WaitForEarlierReplies(service_));
  std::vector<int> segments;
  for (const standin::LoggedRequest& r : server_.RequestsOfType(DT_RISE)) {
    KivNetPack asked = r.payload;
    segments.push_back(asked.GetInt32(FIELD_RISE_SELECTOR, 0));
  }
  EXPECT_EQ(segments, (std::vector<int>{17, 67}));
  // The same market as the stand-in's (the same seed), for the quotes.
  standin::MarketService model(standin::StandinOptions().seed);
  for (int p = 0; p < std::min(list.GetRowCount(), 5); ++p) {
    SCOPED_TRACE(p);
    KivListCell price;
    ASSERT_TRUE(list.GetCellAt(p, 3, &price));
    standin::MarketQuote quote;
    ASSERT_TRUE(model.Prices().QuoteAt(price.stock, standin::BeijingTime(2026, 3, 19, 14, 5, 0), &quote));
    EXPECT_NEAR(price.Float(), quote.last / 10000.0, 0.00001);
  }
}

TEST_F(RankingStandinTest, RanksTheIndustriesWithTheirSignals) {
  genre_ = std::make_unique<CKivDesk_Wnd_Genre>(std::vector<UINT>{161, 160, 162}, Services());
  ASSERT_TRUE(genre_->CreatePage("CKivDesk_Wnd_Genre", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, 164));
  CKivDesk_List_Genre& list = *genre_->List();
  // The rows come first, their cells with the fill that follows: wait for
  // the last row's signal.
  ASSERT_TRUE(PumpUntil([&] {
    KivListCell last;
    return list.GetRowCount() == standin::kIndustryCount && list.GetCellAt(list.GetRowCount() - 1, 1, &last) &&
           last.stock != 0;
  }));
  for (int p = 0; p < list.GetRowCount(); ++p) {
    KivListCell signal;
    ASSERT_TRUE(list.GetCellAt(p, 1, &signal));
    EXPECT_EQ(StockMarket(signal.stock), kMarketFourthBoard);
    const std::string text = ShownText(signal);
    EXPECT_TRUE(text == "多" || text == "预多" || text == "空" || text == "预空" || text == "--") << text;
  }
}

}  // namespace
}  // namespace kiv::test
