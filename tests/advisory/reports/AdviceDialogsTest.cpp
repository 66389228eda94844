// The two advice report dialogs headless against the stand-in's advice
// reply: each shows what the resolver makes of the served codes, in its
// places and colours; the proposal keeps the record in the advice table;
// an export writes a new document and opens it once, or names the kept
// file when nothing opens it; a reply without its groups leaves the texts
// empty; without its title tile a dialog says so and ends cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "advisory/export/ProposalDocument.h"
#include "advisory/model/Resolve.h"
#include "net/FieldIds.h"
#include "platform/office/DocxWriter.h"
#include "platform/sys/CodePage.h"
#include "res/SkinTable.h"
#include "tests/advisory/reports/AdviceDialogsTestSupport.h"

namespace kiv::test {
namespace {

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kTextGrey = 0xCCCCCC;

TEST_F(AdviceDialogTest, TheServicePlanShowsTheIndexsStateOutlookStrategyAndPlan) {
  int64_t code = 0;
  StockId index = 0;
  ASSERT_TRUE(DecodeMarketAdvice(ServedReply(kAdviceIndex), &code, &index));
  EXPECT_EQ(index, kAdviceIndex);
  const CResolve resolve;
  std::string state, forecast, strategy, plan;
  ASSERT_TRUE(resolve.GetIndexState(state, static_cast<AdviceCode>(code), index));
  resolve.GetMarketForecast(forecast, static_cast<AdviceCode>(code));
  resolve.GetMarketStrategy(strategy, static_cast<AdviceCode>(code));
  resolve.GetServicePlan(plan, static_cast<AdviceCode>(code));
  ASSERT_EQ(state.rfind("目前上证指数处于", 0), 0u) << state;

  CAnalysisallDlg dialog(service_);
  dialog.SetStock(kAdviceIndex);
  CAnalysisallDlg::Texts shown;
  std::unique_ptr<gdi::Surface> shot;
  CRect stateRect, forecastLabel, forecastBand, window;
  const INT_PTR result = RunModal(dialog, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return dialog.m_hWnd && ItemText(dialog, kIdcPlanState) == state; }));
    // The controls paint after the dialog's own paint, each in its turn.
    ASSERT_TRUE(d.WaitOnUi([&] {
      stateRect = ItemRect(dialog, kIdcPlanState);
      forecastLabel = ItemRect(dialog, kIdcPlanForecastLabel);
      dialog.GetWindowRect(&window);
      forecastBand = CRect(forecastLabel.right, forecastLabel.top, window.right, forecastLabel.bottom);
      shot = Screen().ComposeScreen();
      return CountIn(shot, stateRect, kRed) > 30 &&
             CountIn(shot, forecastLabel, CAnalysisallDlg::kLabelBackground) > forecastLabel.Width() * 10 &&
             (forecast.empty() || CountIn(shot, forecastBand, kTextGrey) > 50);
    }));
    d.OnUi([&] { shown = dialog.CurrentTexts(); });
    // The close picture cancels it.
    d.OnUi([&] { Screen().Click(ItemRect(dialog, kIdcPlanClose).CenterPoint()); });
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(shown.forecast, forecast);
  EXPECT_EQ(shown.strategy, strategy);
  EXPECT_EQ(shown.servicePlan, plan);
  EXPECT_TRUE(shown.volumePrice == "量价同步" || shown.volumePrice == "量价背离") << shown.volumePrice;
  const char* const longTrends[] = {"", "90日走多", "90日走空", "90日走平"};
  EXPECT_EQ(shown.longTrend, longTrends[LongTrend(static_cast<AdviceCode>(code))]);

  // A separator under each band.
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->PixelAt(window.right - 3, forecastLabel.bottom), CAnalysisallDlg::kSeparator);
}

TEST_F(AdviceDialogTest, TheProposalFillsItsFieldsFromTheRecordAndKeepsItInTheAdviceTable) {
  TGRecord served{};
  ASSERT_TRUE(DecodeAdviceRecord(ServedReply(kAdviceShare), &served));
  const std::string header = ProposalHeader(served.name, 600000);
  const CResolve resolve;
  std::string forecast;
  resolve.GetMarketForecast(forecast, static_cast<AdviceCode>(served.marketAdvice));
  char grossMargin[32];
  std::snprintf(grossMargin, sizeof grossMargin, "%.2f%%", served.industry.finance[10] / 1000.0);
  char priceEarnings[32];
  std::snprintf(priceEarnings, sizeof priceEarnings, "%.2f", served.industry.finance[25] / 1000.0);

  CAnalysispersonDlg dialog(service_, table_);
  dialog.SetStock(kAdviceShare);
  std::unique_ptr<gdi::Surface> shot;
  std::map<UINT, std::string> texts;
  CRect marketBand;
  RunModal(dialog, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return dialog.m_hWnd && ItemText(dialog, kIdcProposalHeader) == header; }));
    ASSERT_TRUE(d.WaitOnUi([&] {
      CRect state = ItemRect(dialog, kIdcMarketStateLabel);
      marketBand = CRect(state.right, state.top, state.right + 400, state.bottom);
      shot = Screen().ComposeScreen();
      return CountIn(shot, marketBand, kRed) > 20 && CountIn(shot, marketBand, kTextGrey) > 20;
    }));
    d.OnUi([&] {
      for (UINT id : {kIdcMarketForecast, kIdcFinanceStock[0], kIdcFinanceStock[4], kIdcIndustryName, kIdcShortRisk,
                      kIdcAccounts}) {
        texts[id] = ItemText(dialog, id);
      }
      dialog.EndDialog(IDOK);
    });
  });
  EXPECT_EQ(texts[kIdcMarketForecast], forecast);
  EXPECT_EQ(texts[kIdcFinanceStock[0]], grossMargin) << "毛利率 in percent";
  EXPECT_EQ(texts[kIdcFinanceStock[4]], priceEarnings) << "市盈率 without";
  EXPECT_EQ(texts[kIdcIndustryName], served.industry.industryName);
  EXPECT_EQ(texts[kIdcShortRisk], "连续二天收盘价跌破6日均价线、且6日均价线走空");
  EXPECT_EQ(texts[kIdcAccounts], std::to_string(served.accounts));
  EXPECT_EQ(dialog.Texts().header, header);
  // The index state, its state name set apart in red.
  ASSERT_TRUE(shot);
  EXPECT_TRUE(EndsInStateName(dialog.Texts().indexState)) << dialog.Texts().indexState;

  // The record stays in the advice table for the next opening.
  ASSERT_TRUE(table_.IsOpen());
  EXPECT_EQ(table_.GetCount(), 1u);
  TGTableRecord stored{};
  stored.key = served.stock;
  stored.record = served;
  const std::string file = ReadFileBytes(MapTablePath(kTGFile));
  EXPECT_NE(file.find(std::string(reinterpret_cast<const char*>(&stored), sizeof stored)), std::string::npos);
}

TEST_F(AdviceDialogTest, AReplyWithoutItsGroupsLeavesBothDialogsEmpty) {
  std::atomic<int> answered{0};
  server_.SetReplyOverride(DT_STOCK_ANALYSIS, [&](const standin::LoggedRequest&) {
    ++answered;
    return KivNetPack();
  });
  CAnalysisallDlg plan(service_);
  plan.SetStock(kAdviceIndex);
  RunModal(plan, [&](ModalDriver& d) {
    ASSERT_TRUE(WaitUntil([&] { return answered.load() == 1; }));
    ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd != nullptr; }));
    d.OnUi([&] {
      EXPECT_EQ(ItemText(plan, kIdcPlanState), "");
      EXPECT_EQ(plan.CurrentTexts().forecast, "");
      plan.EndDialog(IDOK);
    });
  });
  CAnalysispersonDlg proposal(service_, table_);
  proposal.SetStock(kAdviceShare);
  RunModal(proposal, [&](ModalDriver& d) {
    ASSERT_TRUE(WaitUntil([&] { return answered.load() == 2; }));
    d.OnUi([&] {
      EXPECT_EQ(ItemText(proposal, kIdcProposalHeader), "");
      EXPECT_EQ(proposal.Texts().marketForecast, "");
      proposal.EndDialog(IDOK);
    });
  });
  EXPECT_EQ(table_.GetCount(), 0u);
}

// A dialog closed while the server still holds its reply and opened again
// for the same stock: the first request's window is gone, so the second is
// not its duplicate but a request of its own, and the dialog fills from it.
TEST_F(AdviceDialogTest, ADialogReopenedWhileItsFirstReplyIsHeldFillsFromItsOwnRequest) {
  const KivNetPack indexReply = ServedReply(kAdviceIndex);
  const KivNetPack shareReply = ServedReply(kAdviceShare);
  std::mutex heldMutex;
  std::condition_variable releasedChanged;
  bool released = false;
  std::atomic<int> asked{0};
  server_.SetReplyOverride(DT_STOCK_ANALYSIS, [&](const standin::LoggedRequest& request) {
    ++asked;
    {
      std::unique_lock<std::mutex> hold(heldMutex);
      releasedChanged.wait_for(hold, std::chrono::minutes(5), [&] { return released; });
    }
    KivNetPack payload = request.payload;
    return static_cast<StockId>(payload.GetInt32(FIELD_STOCK_ID, 0)) == kAdviceIndex ? indexReply : shareReply;
  });
  auto holdReplies = [&](bool hold) {
    std::lock_guard<std::mutex> guard(heldMutex);
    released = !hold;
    releasedChanged.notify_all();
  };
  // However the test ends, nothing stays held.
  struct Release {
    std::function<void()> release;
    ~Release() { release(); }
  } releaseAtEnd{[&] { holdReplies(false); }};
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    std::function<bool(CDialog&)> filled;
  };
  const Case cases[] = {
      {"service plan",
       [&] {
         auto plan = std::make_unique<CAnalysisallDlg>(service_);
         plan->SetStock(kAdviceIndex);
         return std::unique_ptr<CDialog>(std::move(plan));
       },
       [](CDialog& dialog) { return !ItemText(dialog, kIdcPlanState).empty(); }},
      {"proposal",
       [&] {
         auto proposal = std::make_unique<CAnalysispersonDlg>(service_, table_);
         proposal->SetStock(kAdviceShare);
         return std::unique_ptr<CDialog>(std::move(proposal));
       },
       [](CDialog& dialog) { return !ItemText(dialog, kIdcProposalHeader).empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WaitForEarlierReplies(service_));
    holdReplies(true);
    const int askedBefore = asked.load();
    std::unique_ptr<CDialog> first = c.make();
    RunModal(*first, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return first->m_hWnd != nullptr; }));
      ASSERT_TRUE(WaitUntil([&] { return asked.load() == askedBefore + 1; })) << "the first request never came";
      d.OnUi([&] { first->EndDialog(IDOK); });
    });
    std::unique_ptr<CDialog> again = c.make();
    bool filled = false;
    RunModal(*again, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return again->m_hWnd != nullptr; }));
      holdReplies(false);
      filled = d.WaitOnUi([&] { return c.filled(*again); });
      d.OnUi([&] { again->EndDialog(IDOK); });
    });
    holdReplies(false);
    EXPECT_TRUE(filled) << "the reopened dialog stayed empty";
    EXPECT_EQ(asked.load(), askedBefore + 2) << "one request for each opening";
  }
  EXPECT_TRUE(WaitForEarlierReplies(service_));
}

TEST_F(AdviceDialogTest, AnExportWritesANewReportAndOpensItOnceOrNamesTheKeptFile) {
  CAnalysisallDlg plan(service_);
  plan.SetStock(kAdviceIndex);
  RunModal(plan, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd && !ItemText(plan, kIdcPlanState).empty(); }));
    d.OnUi([&] { Screen().Click(ItemRect(plan, kIdcPlanExport).CenterPoint()); });
    ASSERT_TRUE(WaitUntil([&] { return Opened().size() == 1; }));
    ASSERT_TRUE(d.WaitOnUi([&] { return !plan.ExportRunning(); }));
    // Nothing opens the second: the box names the file, which stays. The
    // dialog closes at once: it waits for the export as it goes, and the
    // box still shows.
    d.OnUi([&] { SetShellOpenerForTesting({"/bin/false"}); });
    d.OnUi([&] { plan.ExportToWord(); });
    d.OnUi([&] { plan.EndDialog(IDOK); });
  });
  const std::vector<std::string> opened = Opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(opened[0]));
  EXPECT_EQ(std::filesystem::path(opened[0]).parent_path(), scratch_.path() / "Data" / "Reports");
  const std::vector<ui::MessageBoxRequest> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("请检查是否安装了Office!", 0), 0u) << boxes[0].text;
  const std::string kept = GbkToUtf8(boxes[0].text.substr(boxes[0].text.find('\n') + 1));
  EXPECT_NE(kept, opened[0]) << "a new file, never the first one again";
  EXPECT_TRUE(std::filesystem::exists(kept));
}

TEST_F(AdviceDialogTest, AnExportThatSavesNothingSaysWhyInItsBox) {
  // A file where the reports' folder should be.
  std::filesystem::create_directories(scratch_.path() / "Data");
  std::fclose(std::fopen((scratch_.path() / "Data" / "Reports").c_str(), "w"));
  CAnalysisallDlg plan(service_);
  plan.SetStock(kAdviceIndex);
  RunModal(plan, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd && !ItemText(plan, kIdcPlanState).empty(); }));
    d.OnUi([&] { plan.ExportToWord(); });
    // The box comes back to the open dialog once the worker is done.
    ASSERT_TRUE(d.WaitOnUi([&] { return !plan.ExportRunning(); }));
    EXPECT_EQ(Boxes().size(), 1u);
    d.OnUi([&] { plan.EndDialog(IDOK); });
  });
  EXPECT_TRUE(Opened().empty());
  const std::vector<ui::MessageBoxRequest> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Utf8ToGbk(u8"报告未能保存!\n") + office::ReportsFolder() + Utf8ToGbk(u8": 路径不是文件夹"));
  EXPECT_EQ(boxes[0].caption, UiTheme().strMsgCaption);
}

// The save and the opener's hand-over run on a worker: an opener that
// takes its time leaves the dialog answering, and a second press while the
// export runs makes no second report.
TEST_F(AdviceDialogTest, AnExportInProgressHoldsNeitherTheDialogNorASecondPress) {
  const std::string gate = scratch_.File("gate");
  SetShellWaitMsForTesting(60000);
  SetShellOpenerForTesting(
      {"/bin/sh", "-c",
       "while [ ! -e '" + gate + "' ]; do sleep 0.02; done; printf '%s\\n' \"$0\" >> '" + OpenerLog() + "'"});
  CAnalysisallDlg plan(service_);
  plan.SetStock(kAdviceIndex);
  RunModal(plan, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd && !ItemText(plan, kIdcPlanState).empty(); }));
    d.OnUi([&] { plan.ExportToWord(); });
    bool running = false;
    d.OnUi([&] {
      running = plan.ExportRunning();
      plan.ExportToWord();  // ignored: one export at a time
    });
    EXPECT_TRUE(running) << "the opener has not finished, yet the dialog answers";
    std::fclose(std::fopen(gate.c_str(), "w"));
    ASSERT_TRUE(d.WaitOnUi([&] { return !plan.ExportRunning(); }));
    d.OnUi([&] { plan.EndDialog(IDOK); });
  });
  SetShellWaitMsForTesting(2000);
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_TRUE(Boxes().empty());
  size_t reports = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path() / "Data" / "Reports")) {
    reports += entry.is_regular_file();
  }
  EXPECT_EQ(reports, 1u);
}

TEST_F(AdviceDialogTest, WithoutTheTitleTileEachDialogSaysSoAndEndsCancelled) {
  res::SkinTable bare;
  for (UINT id : {kIddServicePlan, kIddProposal}) bare.AddDialogTemplate(id, *ui::FindDialogTemplate(id));
  bare.AddBitmap(kIdbPlanBackground, {});  // anything but the tile
  gdi::SetResourceTable(&bare);
  CAnalysisallDlg plan(service_);
  EXPECT_EQ(plan.DoModal(), IDCANCEL);
  CAnalysispersonDlg proposal(service_, table_);
  EXPECT_EQ(proposal.DoModal(), IDCANCEL);
  gdi::SetResourceTable(nullptr);
  const std::vector<ui::MessageBoxRequest> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const ui::MessageBoxRequest& box : boxes) {
    EXPECT_EQ(box.text, "程序资源错误!");
    EXPECT_EQ(box.caption, UiTheme().strMsgCaption);
  }
}

}  // namespace
}  // namespace kiv::test

namespace kiv::test {
namespace {

// A reply of the stand-in's shape with the given codes and values.
KivNetPack AdvicePayload(StockId stock, int64_t stockCode, const std::function<void(KivNetPack&)>& more = {}) {
  KivNetPack outer;
  outer.SetInt32(static_cast<int32_t>(stock), FIELD_STOCK_ID, 0);
  outer.SetInt64(stockCode, FIELD_ADVICE_STOCK, 0);
  if (more) more(outer);
  KivNetPack inner;
  inner.SetInt32(static_cast<int32_t>(MakeStockId(880003, 4)), FIELD_STOCK_ID, 0);
  outer.SetPack(inner, GROUP_ADVICE_INDUSTRY, 0);
  KivNetPack payload;
  payload.SetPack(outer, GROUP_ADVICE, 0);
  return payload;
}

// The service plan's words for codes the resolver finds no rule for, or
// only some: a field of 0 leaves its word empty, a lookup without a rule
// shows "--" for its text (never an empty heading), and the volume-price
// word says 背离 unless the phrases say 同步.
// Every index the market serves says its state: the resolver's four by
// their own names, the others (沪深300, 上证50, 中证500, 科创50, 深证综指) by
// the name the reply gives, never "--" where a state rule matches.
TEST_F(AdviceDialogTest, TheServicePlanOfEveryIndexSaysItsState) {
  const StockId indices[] = {MakeStockId(300, kMarketShanghai),    MakeStockId(16, kMarketShanghai),
                             MakeStockId(905, kMarketShanghai),    MakeStockId(688, kMarketShanghai),
                             MakeStockId(399106, kMarketShenzhen), MakeStockId(399005, kMarketShenzhen)};
  for (StockId index : indices) {
    SCOPED_TRACE(StockCode(index));
    int64_t code = 0;
    StockId served = 0;
    std::string name;
    ASSERT_TRUE(DecodeMarketAdvice(ServedReply(index), &code, &served, &name));
    ASSERT_EQ(served, index);
    ASSERT_FALSE(name.empty());
    std::string bare;
    ASSERT_TRUE(CResolve().GetIndexState(bare, static_cast<AdviceCode>(code), 0)) << "a state for " << name;
    CAnalysisallDlg plan(service_);
    plan.SetStock(index);
    std::string state;
    RunModal(plan, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd && !ItemText(plan, kIdcPlanState).empty(); }));
      d.OnUi([&] {
        state = ItemText(plan, kIdcPlanState);
        plan.EndDialog(IDOK);
      });
    });
    const bool four = StockCode(index) == 399005;
    EXPECT_EQ(state, "目前" + (four ? std::string("中小板指") : name) + "处于" + bare);
  }
}

TEST_F(AdviceDialogTest, TheServicePlanShowsADashWhereNoRuleCovers) {
  struct Case {
    const char* name;
    AdviceCode code;
    const char* midTrend;
    const char* volumePrice;
    bool stateFound;
    bool forecastFound;
  };
  const AdviceCode mid2 = WithField(0, kMidSignalField, 2);
  const Case cases[] = {
      {"mid trend 0, mid signal 2", mid2 | MakeTrendCode(1, 0, 1, 1), "", "量价背离", false, false},
      {"strong bull, volumes in step", WithField(MakeTrendCode(1, 1, 1, 1), kMidSignalField, 1), "18日走多", "量价同步",
       true, true},
      {"mid signal 2 adds no phrase", mid2 | MakeTrendCode(1, 2, 1, 1), "18日走空", "量价背离", true, true},
      // A state with a level mid trend has a name and a plan, but no outlook
      // or strategy in the market tables.
      {"strong bull market, mid trend level", mid2 | MakeTrendCode(1, 3, 1, 1), "18日走平", "量价背离", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KivNetPack reply = AdvicePayload(kAdviceIndex, static_cast<int64_t>(c.code));
    server_.SetReplyOverride(DT_STOCK_ANALYSIS, [reply](const standin::LoggedRequest&) { return reply; });
    CAnalysisallDlg plan(service_);
    plan.SetStock(kAdviceIndex);
    CAnalysisallDlg::Texts shown;
    RunModal(plan, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return plan.m_hWnd && !plan.CurrentTexts().volumePrice.empty(); }));
      d.OnUi([&] {
        shown = plan.CurrentTexts();
        plan.EndDialog(IDOK);
      });
    });
    EXPECT_EQ(shown.midTrend, c.midTrend);
    EXPECT_EQ(shown.longTrend, "90日走多");
    EXPECT_EQ(shown.volumePrice, c.volumePrice);
    for (const std::string* text : {&shown.state, &shown.servicePlan, &shown.forecast, &shown.strategy}) {
      EXPECT_FALSE(text->empty());
    }
    EXPECT_EQ(shown.state != "--", c.stateFound) << shown.state;
    EXPECT_EQ(shown.servicePlan != "--", c.stateFound) << shown.servicePlan;
    EXPECT_EQ(shown.forecast != "--", c.forecastFound) << shown.forecast;
    EXPECT_EQ(shown.strategy != "--", c.forecastFound) << shown.strategy;
  }
}

// Finance values in thousandths: 12345 is 12.35% in a rate's row and 12.35
// in the two ratios'; a code of 1 shows as 000001 in the header, which
// ends in a blank. Codes of 0, which no rule covers, show "--" for every
// rule text.
TEST_F(AdviceDialogTest, TheProposalWritesFinanceValuesAndTheCodeAsTheReportShowsThem) {
  const StockId stock = MakeStockId(1, kMarketShenzhen);
  const KivNetPack reply = AdvicePayload(stock, 0, [](KivNetPack& outer) {
    const std::string name("ABCD\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    outer.SetText(name.data(), 16, FIELD_STOCK_NAME, 0);
    for (int i = 0; i < kAdviceFinanceValues; ++i) outer.SetInt32(12345, kAdviceFinanceFields[i], 0);
  });
  server_.SetReplyOverride(DT_STOCK_ANALYSIS, [reply](const standin::LoggedRequest&) { return reply; });
  CAnalysispersonDlg proposal(service_, table_);
  proposal.SetStock(stock);
  std::map<UINT, std::string> texts;
  RunModal(proposal, [&](ModalDriver& d) {
    ASSERT_TRUE(d.WaitOnUi([&] { return proposal.m_hWnd && !ItemText(proposal, kIdcProposalHeader).empty(); }));
    d.OnUi([&] {
      for (int row = 0; row < 6; ++row) {
        for (UINT id : {kIdcFinanceStock[row], kIdcFinanceIndustry[row], kIdcFinanceMarket[row]}) {
          texts[id] = ItemText(proposal, id);
        }
      }
      texts[kIdcProposalHeader] = ItemText(proposal, kIdcProposalHeader);
      for (UINT id : {kIdcMarketForecast, kIdcIndustryForecast, kIdcShortComment}) texts[id] = ItemText(proposal, id);
      proposal.EndDialog(IDOK);
    });
  });
  EXPECT_EQ(texts[kIdcProposalHeader], "ABCD 000001 ");
  for (UINT id : {kIdcMarketForecast, kIdcIndustryForecast, kIdcShortComment}) EXPECT_EQ(texts[id], "--") << id;
  const ProposalTexts& shown = proposal.Texts();
  for (const std::string* text :
       {&shown.indexState, &shown.marketStrategy, &shown.industryState, &shown.industryStrategy, &shown.midComment}) {
    EXPECT_EQ(*text, "--");
  }
  for (int row = 0; row < 6; ++row) {
    const char* expected = row < 4 ? "12.35%" : "12.35";
    EXPECT_EQ(texts[kIdcFinanceStock[row]], expected) << row;
    EXPECT_EQ(texts[kIdcFinanceIndustry[row]], expected) << row;
    EXPECT_EQ(texts[kIdcFinanceMarket[row]], expected) << row;
  }
}

}  // namespace
}  // namespace kiv::test
