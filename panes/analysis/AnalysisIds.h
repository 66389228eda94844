// The analysis panes' timers, periods, child ids and shared texts.
#pragma once

#include "platform/core/WinUser.h"

namespace kiv {

// Request and repaint timers (ids are per window).
constexpr UINT_PTR kShortAlertsRequestTimer = 10105;
constexpr UINT_PTR kCommentaryRequestTimer = 10109;
constexpr UINT_PTR kNetFlowRequestTimer = 10110;
constexpr UINT_PTR kBigVolumeTimer = 10110;
constexpr UINT_PTR kContributionRequestTimer = 10126;
constexpr UINT_PTR kFinanceRequestTimer = 10127;
constexpr UINT_PTR kShortAlertsRepaintTimer = 10150;
constexpr UINT_PTR kNetFlowRepaintTimer = 10152;

constexpr UINT kContributionFirstMs = 1000;     // after a stock change
constexpr UINT kContributionPeriodMs = 360000;  // six minutes while shown
constexpr UINT kShortAlertsRepaintMs = 1000;
constexpr UINT kNetFlowFirstRepaintMs = 3000;
constexpr UINT kNetFlowRepaintMs = 5000;
constexpr UINT kBigVolumePeriodMs = 60000;

// The tab strips of the finance and money-flow panes.
constexpr UINT kIdcFinanceTab = 570;
constexpr UINT kIdcNetFlowTab = 573;
constexpr COLORREF kAnalysisTabSelectedText = 0xE0A000;
constexpr int kAnalysisTabTextInset = 30;

constexpr char kNoDataText[] = "暂无数据...";

}  // namespace kiv
