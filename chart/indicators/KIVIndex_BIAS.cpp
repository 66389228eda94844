/*
 * Computes three BIAS lines: the percentage by which each close lies above or below its moving
 * average over m_nParam1, m_nParam2 and m_nParam3 bars (6, 12 and 24 from the constructor).
 * ComputeBars copies closes once, far enough back for the longest period, then reuses one averages
 * buffer for each period in turn, writing from the first changed bar onward. Draw and DrawTitle
 * first let the base lay out and then paint three lines and their values at the title bar.
 */
#include "chart/indicators/KIVIndex_BIAS.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/indicators/IndicatorStyle.h"
#include "data/WindowPasses.h"

using kiv::kIndexLineColors;

CKIVIndex_BIAS::CKIVIndex_BIAS(BOOL crosshair, CWnd* owner) : CKIVIndex_Base(crosshair, owner) {
  m_nParam1 = 6;
  m_nParam2 = 12;
  m_nParam3 = 24;
  UseResults(3, true);
}

CKIVIndex_BIAS::~CKIVIndex_BIAS() { FreeResults(); }

void CKIVIndex_BIAS::ComputeBars(const KLineBar* bars, int count, int from) {
  const int periods[3] = {m_nParam1, m_nParam2, m_nParam3};
  float* out[3] = {m_pData1, m_pData2, m_pData3};
  std::vector<float> closes(static_cast<size_t>(count)), averages(static_cast<size_t>(count));
  const int longest = std::max({periods[0], periods[1], periods[2]});
  // Only closes back to the longest window's start are needed: with from = 100 and periods up to
  // 24, copying starts at bar 77.
  for (int i = std::max(from - longest + 1, 0); i < count; ++i) closes[i] = bars[i].close;
  for (int k = 0; k < 3; ++k) {
    const int n = periods[k];
    // A period of 6 has its first value at bar 5; earlier bars keep the zeros Compute filled.
    const int first = std::max(from, n - 1);
    // Summed from bar i backwards and divided by n, in single precision.
    kiv::AverageWindowsBackward(closes.data(), n, first, count, averages.data());
    for (int i = first; i < count; ++i) {
      const float average = averages[i];
      // A zero average yields 0. Example: close 11 against an average of 10 gives (11 - 10) / 10 *
      // 100 = 10.
      out[k][i] = average == 0.0f ? 0.0f : Finite((static_cast<double>(closes[i]) - average) / average * 100.0);
    }
  }
}

void CKIVIndex_BIAS::Draw(CDC* dc) {
  CKIVIndex_Base::Draw(dc);
  if (!dc || m_nCount <= 0) return;
  // Each line is joined from its own period on, so the warm-up zeros before it are not connected.
  DrawLine(dc, m_pData1, kIndexLineColors[0], m_nParam1);
  DrawLine(dc, m_pData2, kIndexLineColors[1], m_nParam2);
  DrawLine(dc, m_pData3, kIndexLineColors[2], m_nParam3);
}

void CKIVIndex_BIAS::DrawTitle(CDC* dc) {
  if (!dc) return;
  const int idx = TitleBar();
  if (idx < 0) return;
  char title[64];
  std::snprintf(title, sizeof title, "BIAS (%d,%d,%d) -- ", m_nParam1, m_nParam2, m_nParam3);
  DrawTitleTexts(dc, title,
                 {{Format("BIAS1 %.3f", m_pData1[idx]), kIndexLineColors[0]},
                  {Format("BIAS2 %.3f", m_pData2[idx]), kIndexLineColors[1]},
                  {Format("BIAS3 %.3f", m_pData3[idx]), kIndexLineColors[2]}});
  CKIVIndex_Base::DrawTitle(dc);
}
