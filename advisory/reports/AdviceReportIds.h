// Ids of the two advice report dialogs: templates, controls, bitmaps and
// the message between the proposal's reply handler and its dialog. The
// templates and bitmaps are registered under these names in the terminal's
// resource table.
#pragma once

#include "platform/core/Wnd.h"

// --- The market service plan (CAnalysisallDlg) -------------------------------
// A report dialog's export worker has finished (0, 0): its outcome waits in
// the dialog's slot.
constexpr UINT WM_KIV_REPORT_EXPORTED = WM_USER + 0x0B31;

constexpr UINT kIddServicePlan = 448;
constexpr UINT kIdcPlanClose = 1001;          // bitmap static: cancels the dialog
constexpr UINT kIdcPlanState = 1002;          // the market state, red
constexpr UINT kIdcPlanStateLabel = 1097;     // "当前盘势:"
constexpr UINT kIdcPlanForecastLabel = 1099;  // "后市预测:"
constexpr UINT kIdcPlanStrategyLabel = 1098;  // "投资策略:"
constexpr UINT kIdcPlanServiceLabel = 1009;   // "服务策略:"
constexpr UINT kIdcPlanExport = 1066;         // bitmap static: the export
constexpr UINT kIdbPlanBackground = 325;

// --- The investment proposal (CAnalysispersonDlg) ----------------------------
constexpr UINT kIddProposal = 449;
constexpr UINT kIdcProposalClose = 1000;   // bitmap static: cancels the dialog
constexpr UINT kIdcProposalExport = 1007;  // bitmap static: the export
constexpr UINT kIdcProposalHeader = 1011;  // "<name> <code> "
// The left column's section labels.
constexpr UINT kIdcSectionStock = 1002;     // 投资标的
constexpr UINT kIdcSectionMarket = 1003;    // 大盘分析
constexpr UINT kIdcSectionIndustry = 1013;  // 行业分析
constexpr UINT kIdcSectionBasics = 1004;    // 基本面
constexpr UINT kIdcSectionShort = 1005;     // 短线
constexpr UINT kIdcSectionMid = 1012;       // 中线
constexpr UINT kIdcSectionRisk = 1014;      // 风险控制
constexpr UINT kIdcSectionRatings = 1006;   // 机构关注, hidden
constexpr UINT kIdcRatingsCaption = 1036;   // hidden
constexpr UINT kIdcRatingFirst = 5465;      // rating labels 5465-5469 and counts 5470-5474, hidden
constexpr UINT kIdcRatingCountFirst = 5470;
constexpr UINT kIdcRatingLast = 5474;
// Labels in the bands (the painted texts sit right of 1010, 1069 and 1047).
constexpr UINT kIdcMarketStateLabel = 1008;       // 当前盘市
constexpr UINT kIdcMarketForecastLabel = 1009;    // 后市预测
constexpr UINT kIdcMarketStrategyLabel = 1010;    // 投资策略
constexpr UINT kIdcIndustryNameLabel = 1017;      // 所属行业
constexpr UINT kIdcIndustryStateLabel = 1066;     // 行业市道
constexpr UINT kIdcIndustryForecastLabel = 1067;  // 后市预测
constexpr UINT kIdcIndustryStrategyLabel = 1069;  // 投资策略
constexpr UINT kIdcMidCommentLabel = 1047;        // 中线点评
constexpr UINT kIdcHoldersLabel = 1018;           // 股东总户数
constexpr UINT kIdcAverageSharesLabel = 1020;     // 人均持股数
constexpr UINT kIdcChangeLabel = 1026;            // 相对前期变动
constexpr UINT kIdcConcentrationLabel = 1062;     // 筹码集中度
constexpr UINT kIdcStockGradeLabel = 1068;        // 个股评价
constexpr UINT kIdcShortStateLabel = 1063;        // 当前状态 (短线)
constexpr UINT kIdcMidStateLabel = 1046;          // 当前状态 (中线)
constexpr UINT kIdcShortRiskLabel = 1071;         // 短线投资
constexpr UINT kIdcMidRiskLabel = 1072;           // 中线投资
constexpr UINT kIdcIndustryGradeLabel = 1088;     // 行业评价
constexpr UINT kIdcShortTrendLabel = 1089;        // 个股走势 (短线)
constexpr UINT kIdcShortCommentLabel = 1090;      // 短线点评
constexpr UINT kIdcMidTrendLabel = 1091;          // 个股走势 (中线)
constexpr UINT kIdcRiskLabel = 1092;              // the risk band's lead line
// The finance table's row labels: the stock's, then the industry and market
// columns' (平均 for the first two rows, 中位数 for the rest).
constexpr UINT kIdcFinanceRowLabel[6] = {1082, 1083, 1084, 1085, 1086, 1087};
constexpr UINT kIdcFinanceIndustryLabel[6] = {1027, 1028, 1029, 1030, 1031, 1032};
constexpr UINT kIdcFinanceMarketLabel[6] = {1033, 1037, 1038, 1039, 1040, 1041};
// Value fields.
constexpr UINT kIdcMarketForecast = 6469;
constexpr UINT kIdcIndustryForecast = 1078;
constexpr UINT kIdcStockGrade = 6470;
constexpr UINT kIdcIndustryName = 6471;
constexpr UINT kIdcIndustryGrade = 6472;
constexpr UINT kIdcAccounts = 1019;
constexpr UINT kIdcAverageShares = 1021;
constexpr UINT kIdcChangeText = 1022;
constexpr UINT kIdcConcentration = 1023;
// The finance table: stock, industry and market columns of six rows
// (毛利率, 净利率, 主营收入增长率, 净利润增长率, 市盈率, 市净率).
constexpr UINT kIdcFinanceStock[6] = {1034, 1035, 1042, 1043, 1044, 1048};
constexpr UINT kIdcFinanceIndustry[6] = {1049, 1050, 1051, 1052, 1053, 1054};
constexpr UINT kIdcFinanceMarket[6] = {1055, 1056, 1057, 1058, 1059, 1060};
constexpr UINT kIdcShortState = 1061;  // red
constexpr UINT kIdcShortTrend = 1064;
constexpr UINT kIdcShortComment = 1065;
constexpr UINT kIdcMidState = 1045;  // red
constexpr UINT kIdcMidTrend = 6465;
constexpr UINT kIdcShortRisk = 1080;  // 短线投资
constexpr UINT kIdcMidRisk = 1081;    // 中线投资
constexpr UINT kIdbProposalBackground = 326;

// --- Shared ------------------------------------------------------------------
constexpr UINT kIdbReportTitleTile = 217;  // required: its absence is a resource error
constexpr UINT kIdbReportClose = 220;
constexpr UINT kIdbReportExportWord = 274;    // "导出Word"
constexpr UINT kIdbReportExportReport = 275;  // "导出报告"
constexpr UINT kIdiReportIcon = 120;
constexpr UINT kIdcReportHand = 188;
constexpr UINT kIdsReportAbout = 101;

// The proposal's record has arrived (posted by its reply handler): wParam an
// owned TGRecord (AdoptPosted<TGRecord>), lParam 0.
constexpr UINT WM_KIV_ADVICE_RECORD = 0x47C;
// The service plan's texts have changed (posted by its reply handler, 0 / 0):
// the state control takes its new text.
constexpr UINT WM_KIV_PLAN_TEXTS = WM_USER + 0x0B30;
