#include "chart/indicators/KIVIndex_OBV.h"

#include <emmintrin.h>

#include <cfloat>

#include "chart/indicators/IndicatorStyle.h"

using kiv::kIndexLineColors;

CKIVIndex_OBV::CKIVIndex_OBV(BOOL crosshair, CWnd* owner) : CKIVIndex_Base(crosshair, owner) {
  // The running total carries every bar before: always from bar 0.
  UseResults(1, false);
}

CKIVIndex_OBV::~CKIVIndex_OBV() { FreeResults(); }

namespace {

// One bar's change of the total: its volume when the close rose by more
// than 0.0001, its negation when it fell by more, else +0. Written as the
// difference of two masked volumes: exactly the volume, its negation or +0
// (never -0, and the total never is -0), with no branch on the data. The
// masks and the subtraction are the same IEEE operations in every lane.
inline __m128 VolumeChange(__m128 change, __m128 volume) {
  const __m128 rose = _mm_and_ps(_mm_cmpgt_ps(change, _mm_set1_ps(0.0001f)), volume);
  const __m128 fell = _mm_and_ps(_mm_cmplt_ps(change, _mm_set1_ps(-0.0001f)), volume);
  return _mm_sub_ps(rose, fell);
}

// Finite of four floats: +0 in the lanes that are infinite or NaN.
inline __m128 FiniteFloats(__m128 v) {
  const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
  return _mm_and_ps(v, _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
}

}  // namespace

void CKIVIndex_OBV::ComputeBars(const KLineBar* bars, int count, int) {
  float* out = m_pData1;
  out[0] = 0.0f;
  // The total is a chain of additions in bar order, the one thing that
  // cannot overlap. Everything else is done four bars at a time around it:
  // the closes' changes and the signed volumes before, the finite test of
  // the totals after.
  __m128 total = _mm_setzero_ps();
  __m128 previousCloses = _mm_set1_ps(bars[0].close);
  int i = 1;
  for (; i + 4 <= count; i += 4) {
    // Close and volume lie side by side in a bar: two bars per load.
    const __m128 pair01 =
        _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bars[i].close))),
                     reinterpret_cast<const __m64*>(&bars[i + 1].close));
    const __m128 pair23 =
        _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bars[i + 2].close))),
                     reinterpret_cast<const __m64*>(&bars[i + 3].close));
    const __m128 closes = _mm_shuffle_ps(pair01, pair23, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 volumes = _mm_shuffle_ps(pair01, pair23, _MM_SHUFFLE(3, 1, 3, 1));
    // The close before each: the last of the previous four, then these.
    const __m128 lastAndFirst = _mm_shuffle_ps(previousCloses, closes, _MM_SHUFFLE(0, 0, 3, 3));
    const __m128 before = _mm_shuffle_ps(lastAndFirst, closes, _MM_SHUFFLE(2, 1, 2, 0));
    previousCloses = closes;
    const __m128 change = VolumeChange(_mm_sub_ps(closes, before), volumes);
    total = _mm_add_ss(total, change);
    const __m128 total0 = total;
    total = _mm_add_ss(total, _mm_shuffle_ps(change, change, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 total1 = total;
    total = _mm_add_ss(total, _mm_shuffle_ps(change, change, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m128 total2 = total;
    total = _mm_add_ss(total, _mm_shuffle_ps(change, change, _MM_SHUFFLE(3, 3, 3, 3)));
    const __m128 totals = _mm_movelh_ps(_mm_unpacklo_ps(total0, total1), _mm_unpacklo_ps(total2, total));
    _mm_storeu_ps(out + i, FiniteFloats(totals));
  }
  float sum = _mm_cvtss_f32(total);
  for (; i < count; ++i) {
    const __m128 change = VolumeChange(_mm_set_ss(bars[i].close - bars[i - 1].close), _mm_set_ss(bars[i].volume));
    sum += _mm_cvtss_f32(change);
    out[i] = Finite(sum);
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
