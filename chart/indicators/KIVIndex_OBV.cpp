#include "chart/indicators/KIVIndex_OBV.h"

#include <cstdint>
#include <cstring>

#include "chart/indicators/IndicatorStyle.h"

using kiv::kIndexLineColors;

CKIVIndex_OBV::CKIVIndex_OBV(BOOL crosshair, CWnd* owner) : CKIVIndex_Base(crosshair, owner) {
  // The running total carries every bar before: always from bar 0.
  UseResults(1, false);
}

CKIVIndex_OBV::~CKIVIndex_OBV() { FreeResults(); }

namespace {

// The volume when `keep`, else +0: a mask over its bits rather than a
// choice, which the compiler could make a branch on the data.
inline float VolumeIf(bool keep, float volume) {
  uint32_t bits;
  std::memcpy(&bits, &volume, sizeof bits);
  bits &= 0u - static_cast<uint32_t>(keep);
  std::memcpy(&volume, &bits, sizeof volume);
  return volume;
}

}  // namespace

void CKIVIndex_OBV::ComputeBars(const KLineBar* bars, int count, int) {
  float total = 0.0f;
  m_pData1[0] = 0.0f;
  for (int i = 1; i < count; ++i) {
    const float d = bars[i].close - bars[i - 1].close;
    // Adding 0 leaves the total as it is; written as one addition of two
    // masked volumes, the rise or fall of a close costs no mispredicted
    // branch. Their difference is exactly the volume, its negation or 0
    // (never -0, and the total never is -0), so the totals are those of the
    // plain branches.
    const float volume = bars[i].volume;
    total += VolumeIf(d > 0.0001f, volume) - VolumeIf(d < -0.0001f, volume);
    m_pData1[i] = Finite(total);
  }
}

void CKIVIndex_OBV::Draw(CDC* dc) {
  CKIVIndex_Base::Draw(dc);
  if (!dc || m_nCount <= 0) return;
  DrawLine(dc, m_pData1, kIndexLineColors[0], 1);
}

void CKIVIndex_OBV::DrawTitle(CDC* dc) {
  if (!dc) return;
  const int idx = TitleBar();
  if (idx < 0) return;
  DrawTitleTexts(dc, "OBV -- ", {{Format("%.3f", m_pData1[idx]), kIndexLineColors[0]}});
  CKIVIndex_Base::DrawTitle(dc);
}
