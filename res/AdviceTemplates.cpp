#include "res/AdviceTemplates.h"

#include "advisory/reports/AdviceReportIds.h"
#include "platform/ui/UiTypes.h"
#include "res/TemplateItem.h"

namespace kiv {
namespace res {

namespace {

// The layouts are drawn in pixels; 9-point 宋体 makes a dialog unit one and
// a half pixels each way (4 x 8 units to 6 x 12 pixels).
CRect Du(int left, int top, int right, int bottom) {
  return CRect(left * 2 / 3, top * 2 / 3, right * 2 / 3, bottom * 2 / 3);
}

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kValue = WS_VISIBLE | SS_LEFT;
constexpr DWORD kSection = WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE;
constexpr DWORD kPicture = WS_VISIBLE | SS_BITMAP | SS_NOTIFY;

void AddServicePlan(SkinTable* t) {
  // 600 x 390 pixels: the title band, then four rows, each a label on its
  // grey band at the left and the text right of it; the dialog paints the
  // three long texts and the separator lines under the bands.
  ui::DialogTemplate plan;
  plan.style = WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN | DS_CENTER;
  plan.rect = Du(0, 0, 600, 390);
  plan.items.push_back(TemplateItem(kIdcPlanClose, "STATIC", "Static", kPicture, Du(575, 7, 594, 29)));
  plan.items.push_back(TemplateItem(kIdcPlanStateLabel, "STATIC", "当前盘势:", kSection, Du(0, 40, 100, 80)));
  plan.items.push_back(
      TemplateItem(kIdcPlanState, "STATIC", "", WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, Du(115, 40, 590, 80)));
  plan.items.push_back(TemplateItem(kIdcPlanForecastLabel, "STATIC", "后市预测:", kSection, Du(0, 81, 100, 181)));
  plan.items.push_back(TemplateItem(kIdcPlanStrategyLabel, "STATIC", "投资策略:", kSection, Du(0, 182, 100, 282)));
  plan.items.push_back(TemplateItem(kIdcPlanServiceLabel, "STATIC", "服务策略:", kSection, Du(0, 283, 100, 383)));
  plan.items.push_back(TemplateItem(kIdcPlanExport, "STATIC", "DPEXPORT", kPicture, Du(490, 7, 570, 31)));
  t->AddDialogTemplate(kIddServicePlan, plan);
}

void AddProposal(SkinTable* t) {
  // 978 x 648 pixels (652 x 432 units). The left column holds the section
  // labels, which the dialog places itself; each band has its labels at
  // x 100 and its values from x 195. The texts the dialog paints (the two
  // strategies, the two states and the mid-term comment) stand right of
  // their labels, at the values' left edge.
  ui::DialogTemplate proposal;
  proposal.style = WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN | DS_CENTER;
  proposal.rect = Du(0, 0, 978, 648);
  proposal.items.push_back(TemplateItem(kIdcProposalClose, "STATIC", "", kPicture, Du(953, 0, 972, 22)));
  const struct {
    UINT id;
    const char* caption;
  } sections[] = {{kIdcSectionStock, "投资标的"}, {kIdcSectionMarket, "大盘分析"}, {kIdcSectionIndustry, "行业分析"},
                  {kIdcSectionBasics, "基本面"},  {kIdcSectionShort, "短线"},      {kIdcSectionMid, "中线"},
                  {kIdcSectionRisk, "风险控制"},  {kIdcSectionRatings, "机构关注"}};
  for (const auto& s : sections) {
    proposal.items.push_back(TemplateItem(static_cast<int>(s.id), "STATIC", s.caption, kSection, Du(0, 22, 90, 70)));
  }
  auto label = [&](UINT id, const char* text, int x, int y, int w = 90) {
    proposal.items.push_back(TemplateItem(static_cast<int>(id), "STATIC", text, kLabel, Du(x, y, x + w, y + 18)));
  };
  auto value = [&](UINT id, int x, int y, int right, int h = 18) {
    proposal.items.push_back(TemplateItem(static_cast<int>(id), "STATIC", "", kValue, Du(x, y, right, y + h)));
  };

  // 投资标的 (22-70).
  proposal.items.push_back(TemplateItem(kIdcProposalHeader, "STATIC", "", kValue, Du(100, 34, 400, 56)));
  label(kIdcIndustryNameLabel, "所属行业:", 420, 37);
  value(kIdcIndustryName, 515, 37, 760);
  proposal.items.push_back(TemplateItem(kIdcProposalExport, "STATIC", "", kPicture, Du(880, 34, 960, 58)));
  // 大盘分析 (71-151).
  // The strategy below takes two lines of the text font down to the band's
  // end (a gap of 3 between them).
  label(kIdcMarketStateLabel, "当前盘市:", 100, 73);
  label(kIdcMarketForecastLabel, "后市预测:", 100, 90);
  value(kIdcMarketForecast, 195, 90, 970, 28);
  label(kIdcMarketStrategyLabel, "投资策略:", 100, 118);
  // 行业分析 (152-232).
  label(kIdcIndustryStateLabel, "行业市道:", 100, 154);
  label(kIdcIndustryForecastLabel, "后市预测:", 100, 171);
  value(kIdcIndustryForecast, 195, 171, 970, 28);
  label(kIdcIndustryStrategyLabel, "投资策略:", 100, 199);
  // 基本面 (233-388): holders, the finance table with the industry's and
  // the market's figures beside the stock's, and at its right the two grades.
  label(kIdcHoldersLabel, "股东总户数:", 100, 237);
  value(kIdcAccounts, 195, 237, 330);
  label(kIdcAverageSharesLabel, "人均持股数:", 340, 237);
  value(kIdcAverageShares, 435, 237, 560);
  label(kIdcChangeLabel, "相对前期变动:", 570, 237, 100);
  value(kIdcChangeText, 675, 237, 970);
  label(kIdcConcentrationLabel, "筹码集中度:", 100, 255);
  value(kIdcConcentration, 195, 255, 560);
  const char* const rows[6] = {"毛利率:", "净利率:", "主营收入增长率:", "净利润增长率:", "市盈率:", "市净率:"};
  for (int r = 0; r < 6; ++r) {
    const int top = 274 + 18 * r;
    label(kIdcFinanceRowLabel[r], rows[r], 100, top, 115);
    value(kIdcFinanceStock[r], 220, top, 310);
    proposal.items.push_back(TemplateItem(static_cast<int>(kIdcFinanceIndustryLabel[r]), "STATIC",
                                          r < 2 ? "行业平均:" : "行业中位数:", kLabel, Du(320, top, 410, top + 18)));
    value(kIdcFinanceIndustry[r], 410, top, 500);
    proposal.items.push_back(TemplateItem(static_cast<int>(kIdcFinanceMarketLabel[r]), "STATIC",
                                          r < 2 ? "市场平均:" : "市场中位数:", kLabel, Du(510, top, 600, top + 18)));
    value(kIdcFinanceMarket[r], 600, top, 690);
  }
  label(kIdcStockGradeLabel, "个股评价:", 700, 274);
  value(kIdcStockGrade, 700, 292, 970, 36);
  label(kIdcIndustryGradeLabel, "行业评价:", 700, 330);
  value(kIdcIndustryGrade, 700, 348, 970, 36);
  // 短线 (389-454).
  label(kIdcShortStateLabel, "当前状态:", 100, 393);
  value(kIdcShortState, 195, 393, 560);
  label(kIdcShortTrendLabel, "个股走势:", 100, 413);
  value(kIdcShortTrend, 195, 413, 970);
  label(kIdcShortCommentLabel, "短线点评:", 100, 433);
  value(kIdcShortComment, 195, 433, 970);
  // 中线 (455-580).
  label(kIdcMidStateLabel, "当前状态:", 100, 459);
  value(kIdcMidState, 195, 459, 560);
  label(kIdcMidTrendLabel, "个股走势:", 100, 479);
  value(kIdcMidTrend, 195, 479, 970);
  label(kIdcMidCommentLabel, "中线点评:", 100, 499);
  // 风险控制 (581-646).
  label(kIdcRiskLabel, "介入后如果出现下列风险点建议获利了结或止损:", 100, 585, 400);
  label(kIdcShortRiskLabel, "短线投资:", 100, 605);
  value(kIdcShortRisk, 195, 605, 970);
  label(kIdcMidRiskLabel, "中线投资:", 100, 625);
  value(kIdcMidRisk, 195, 625, 970);
  // 机构关注: its caption, the five ratings and their counts, never shown.
  proposal.items.push_back(
      TemplateItem(kIdcRatingsCaption, "STATIC", "近一个月机构评级", SS_LEFT, Du(100, 651, 300, 669)));
  const char* const ratings[5] = {"买入", "增持", "中性", "减持", "卖出"};
  for (int i = 0; i < 5; ++i) {
    proposal.items.push_back(TemplateItem(static_cast<int>(kIdcRatingFirst) + i, "STATIC", ratings[i], SS_CENTER,
                                          Du(100 + 80 * i, 671, 170 + 80 * i, 687)));
    proposal.items.push_back(TemplateItem(static_cast<int>(kIdcRatingCountFirst) + i, "STATIC", "", SS_CENTER,
                                          Du(100 + 80 * i, 687, 170 + 80 * i, 703)));
  }
  t->AddDialogTemplate(kIddProposal, proposal);
}

}  // namespace

void AddAdviceTemplates(SkinTable* t) {
  AddServicePlan(t);
  AddProposal(t);
}

}  // namespace res
}  // namespace kiv
