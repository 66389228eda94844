/*
 * Computes Williams %R twice for each bar, over windows of m_nParam1 and m_nParam2 bars, into the
 * two result arrays, and draws them as two lines with a title of both values. ComputeBars fills
 * only bars from `from` on, so later calls can extend the results.
 */
#include "chart/indicators/KIVIndex_WR.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/indicators/IndicatorStyle.h"
#include "data/WindowPasses.h"

using kiv::kIndexLineColors;

// The default windows are 14 and 28 bars, and two result arrays are held, one for each.
CKIVIndex_WR::CKIVIndex_WR(BOOL crosshair, CWnd* owner) : CKIVIndex_Base(crosshair, owner) {
  m_nParam1 = 14;
  m_nParam2 = 28;
  UseResults(2, true);
}

CKIVIndex_WR::~CKIVIndex_WR() { FreeResults(); }

// Each value is (highest high − close) × 100 / (highest high − lowest low) over the window. For
// example, a high of 12, a low of 8 and a close of 9 give 3 × 100 / 4 = 75.
void CKIVIndex_WR::ComputeBars(const KLineBar* bars, int count, int from) {
  const int periods[2] = {m_nParam1, m_nParam2};
  float* out[2] = {m_pData1, m_pData2};
  const size_t size = static_cast<size_t>(count);
  std::vector<float> highs(size), lows(size), highest(size), lowest(size);
  // This copies only the bars the longest window can reach. For example, with from 20 and windows
  // 14 and 28 it starts at 20 − 28 + 1 = −7, clamped to 0.
  for (int i = std::max(from - std::max(periods[0], periods[1]) + 1, 0); i < count; ++i) {
    highs[i] = bars[i].high;
    lows[i] = bars[i].low;
  }
  for (int k = 0; k < 2; ++k) {
    // Windows shortened at the start of the series.
    kiv::WindowExtremes(highs.data(), periods[k], from, count, highest.data(), nullptr);
    kiv::WindowExtremes(lows.data(), periods[k], from, count, nullptr, lowest.data());
    for (int i = from; i < count; ++i) {
      // A window with no range would divide by zero, so it gives 0 instead.
      out[k][i] = highest[i] == lowest[i]
                      ? 0.0f
                      : Finite(static_cast<double>(highest[i] - bars[i].close) * 100.0 / (highest[i] - lowest[i]));
    }
  }
}

void CKIVIndex_WR::Draw(CDC* dc) {
  CKIVIndex_Base::Draw(dc);
  if (!dc || m_nCount <= 0) return;
  DrawLine(dc, m_pData1, kIndexLineColors[0], 0);
  DrawLine(dc, m_pData2, kIndexLineColors[1], 0);
}

// TitleBar gives the bar the values come from. A negative result draws no title at all, not even
// the base part.
void CKIVIndex_WR::DrawTitle(CDC* dc) {
  if (!dc) return;
  const int idx = TitleBar();
  if (idx < 0) return;
  char title[64];
  std::snprintf(title, sizeof title, "W&R (%d,%d) -- ", m_nParam1, m_nParam2);
  DrawTitleTexts(dc, title,
                 {{Format("WR1 %.3f", m_pData1[idx]), kIndexLineColors[0]},
                  {Format("WR2 %.3f", m_pData2[idx]), kIndexLineColors[1]}});
  CKIVIndex_Base::DrawTitle(dc);
}
