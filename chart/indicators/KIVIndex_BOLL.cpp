#include "chart/indicators/KIVIndex_BOLL.h"

#include <immintrin.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/engine/KLineViewState.h"
#include "chart/indicators/IndicatorStyle.h"
#include "data/DefaultInitAllocator.h"
#include "data/WindowPasses.h"
#include "platform/gdi/Canvas.h"
#include "platform/sys/SimdLevel.h"

using kiv::kIndexLineColors;

// GCC fuses a multiplication and an addition after it into one rounding
// wherever the target has the instruction (AVX-512 has), even across
// statements: switched off for the functions that use it. Clang fuses only
// inside one expression, which they never write, and knows no such switch.
#ifndef KIV_NO_FP_CONTRACT
#if defined(__clang__)
#define KIV_NO_FP_CONTRACT
#else
#define KIV_NO_FP_CONTRACT optimize("fp-contract=off")
#endif
#endif

CKIVIndex_BOLL::CKIVIndex_BOLL(BOOL crosshair, CWnd* owner) : CKIVIndex_Base(crosshair, owner) {
  m_nParam1 = 26;
  m_nParam2 = 2;
  UseResults(3, true);
}

CKIVIndex_BOLL::~CKIVIndex_BOLL() { FreeResults(); }

namespace {

// Finite of two doubles at once, as two floats in the low half.
inline __m128 FiniteFloats(__m128d v) {
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  // False for NaN as well: those lanes become +0, as Finite gives.
  const __m128d inRange = _mm_cmple_pd(magnitude, _mm_set1_pd(static_cast<double>(FLT_MAX)));
  return _mm_cvtpd_ps(_mm_and_pd(v, inRange));
}

inline __m128d LoadTwoFloats(const float* p) {
  return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline void StoreTwoFloats(float* p, __m128 v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v)); }

// Finite of four doubles, as four floats; false for NaN as well.
__attribute__((target("avx2"))) inline __m128 FiniteFourDoubles(__m256d v) {
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
  const __m256d inRange = _mm256_cmp_pd(magnitude, _mm256_set1_pd(static_cast<double>(FLT_MAX)), _CMP_LE_OQ);
  return _mm256_cvtpd_ps(_mm256_and_pd(v, inRange));
}

// The bands four bars at a time, where the processor has AVX2: the division
// and the square root take most of the time, and one instruction does four
// bars' worth, each the IEEE operation a single bar's would be. Returns the
// first bar not done.
__attribute__((target("avx2"))) int BandsFourAtATime(const float* middle, const float* squares, int first, int count,
                                                     double divisor, double width, float* mid, float* upper,
                                                     float* lower) {
  const __m256d divisors = _mm256_set1_pd(divisor);
  const __m256d widths = _mm256_set1_pd(width);
  int i = first;
  for (; i + 4 <= count; i += 4) {
    const __m256d sd = _mm256_sqrt_pd(_mm256_div_pd(_mm256_cvtps_pd(_mm_loadu_ps(squares + i)), divisors));
    const __m256d centre = _mm256_cvtps_pd(_mm_loadu_ps(middle + i));
    const __m256d band = _mm256_mul_pd(sd, widths);
    _mm_storeu_ps(mid + i, FiniteFourDoubles(centre));
    _mm_storeu_ps(upper + i, FiniteFourDoubles(_mm256_add_pd(centre, band)));
    _mm_storeu_ps(lower + i, FiniteFourDoubles(_mm256_sub_pd(centre, band)));
  }
  return i;
}

// Finite of eight doubles, as eight floats; false for NaN as well. (The
// masked forms here and below: the plain ones of this compiler's headers
// start from an undefined register, which it warns of.)
__attribute__((target("avx512f"))) inline __m256 FiniteEightDoubles(__m512d v) {
  const __mmask8 inRange =
      _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(static_cast<double>(FLT_MAX)), _CMP_LE_OQ);
  return _mm512_maskz_cvtpd_ps(inRange, v);
}

// The same eight bars at a time, with AVX-512. AVX-512 has fused
// multiply-add, which the compiler would make of the band's multiplication
// and the addition after it: contraction is switched off here.
__attribute__((target("avx512f"), KIV_NO_FP_CONTRACT)) int BandsEightAtATime(const float* middle, const float* squares,
                                                                             int first, int count, double divisor,
                                                                             double width, float* mid, float* upper,
                                                                             float* lower) {
  const __m512d divisors = _mm512_set1_pd(divisor);
  const __m512d widths = _mm512_set1_pd(width);
  const __mmask8 kAllLanes = 0xFF;
  int i = first;
  for (; i + 8 <= count; i += 8) {
    const __m512d squareSum = _mm512_maskz_cvtps_pd(kAllLanes, _mm256_loadu_ps(squares + i));
    const __m512d sd = _mm512_maskz_sqrt_pd(kAllLanes, _mm512_div_pd(squareSum, divisors));
    const __m512d centre = _mm512_maskz_cvtps_pd(kAllLanes, _mm256_loadu_ps(middle + i));
    const __m512d band = _mm512_mul_pd(sd, widths);
    _mm256_storeu_ps(mid + i, FiniteEightDoubles(centre));
    _mm256_storeu_ps(upper + i, FiniteEightDoubles(_mm512_add_pd(centre, band)));
    _mm256_storeu_ps(lower + i, FiniteEightDoubles(_mm512_sub_pd(centre, band)));
  }
  return i;
}

}  // namespace

void CKIVIndex_BOLL::ComputeBars(const KLineBar* bars, int count, int from) {
  const int n = m_nParam1;
  const double width = m_nParam2;
  const int first = std::max(from, n - 1);
  if (first >= count) return;
  const size_t size = static_cast<size_t>(count);
  // Each pass reads only entries an earlier one wrote: no zeroing first.
  std::vector<float, DefaultInitAllocator<float>> closes(size), middle(size), squares(size);
  for (int i = first - n + 1; i < count; ++i) closes[i] = bars[i].close;
  kiv::AverageWindowsForward(closes.data(), n, first, count, middle.data());
  kiv::SumSquaredDeviations(closes.data(), middle.data(), n, first, count, squares.data());
  // Eight, four or two bars at a time, as wide as the processor goes: the
  // division and the square root of them share one instruction each, the
  // same IEEE operations as one bar's.
  int i = first;
  switch (kiv::UsableSimdLevel()) {
    case kiv::SimdLevel::kAvx512:
      i = BandsEightAtATime(middle.data(), squares.data(), i, count, n - 1, width, m_pData1, m_pData2, m_pData3);
      break;
    case kiv::SimdLevel::kAvx2:
      i = BandsFourAtATime(middle.data(), squares.data(), i, count, n - 1, width, m_pData1, m_pData2, m_pData3);
      break;
    case kiv::SimdLevel::kPlain: break;
  }
  const __m128d divisor = _mm_set1_pd(n - 1);
  const __m128d widths = _mm_set1_pd(width);
  for (; i + 2 <= count; i += 2) {
    const __m128d sd = _mm_sqrt_pd(_mm_div_pd(LoadTwoFloats(&squares[i]), divisor));
    const __m128d mid = LoadTwoFloats(&middle[i]);
    const __m128d band = _mm_mul_pd(sd, widths);
    StoreTwoFloats(m_pData1 + i, FiniteFloats(mid));
    StoreTwoFloats(m_pData2 + i, FiniteFloats(_mm_add_pd(mid, band)));
    StoreTwoFloats(m_pData3 + i, FiniteFloats(_mm_sub_pd(mid, band)));
  }
  for (; i < count; ++i) {
    // The sample deviation: divisor n - 1.
    const double sd = std::sqrt(static_cast<double>(squares[i]) / (n - 1));
    m_pData1[i] = Finite(middle[i]);
    m_pData2[i] = Finite(middle[i] + sd * width);
    m_pData3[i] = Finite(middle[i] - sd * width);
  }
}

void CKIVIndex_BOLL::CalcRange() {
  CKIVIndex_Base::CalcRange();
  if (!m_pSeries || !HasVisibleBars()) return;
  const int count = std::min(m_nCount, m_pSeries->GetCount());
  const KLineBar* bars = m_pSeries->Bars();
  for (int i = StartBar(); i < count; ++i) {
    if (std::isfinite(bars[i].low)) m_fMin = std::min(m_fMin, bars[i].low);
    if (std::isfinite(bars[i].high)) m_fMax = std::max(m_fMax, bars[i].high);
  }
}

void CKIVIndex_BOLL::DrawPriceBars(CDC* dc) {
  if (!m_pSeries) return;
  const int n = std::min(DrawnBars(), m_pSeries->GetCount() - StartBar());
  if (n < 1) return;
  const KLineBar* bars = m_pSeries->Bars() + StartBar();
  const int width = BarWidth();
  const int step = BarStep();
  CPen pen(PS_SOLID, 1, kiv::kBollPriceBarColor);
  kiv::gdi::ScopedSelect select(*dc, &pen);
  for (int k = 0; k < n; ++k) {
    const int xl = m_rcPlot.left + k * step;
    const int xc = xl + width / 2;
    const int xr = xc + width / 2;
    dc->MoveTo(xc, ValueY(bars[k].high));
    dc->LineTo(xc, ValueY(bars[k].low));
    dc->MoveTo(xl, ValueY(bars[k].open));
    dc->LineTo(xc, ValueY(bars[k].open));
    dc->MoveTo(xr, ValueY(bars[k].close));
    dc->LineTo(xc, ValueY(bars[k].close));
  }
}

void CKIVIndex_BOLL::Draw(CDC* dc) {
  CKIVIndex_Base::Draw(dc);
  if (!dc || m_nCount <= 0) return;
  DrawPriceBars(dc);
  DrawLine(dc, m_pData1, kIndexLineColors[0], m_nParam1);
  DrawLine(dc, m_pData2, kIndexLineColors[1], m_nParam1);
  DrawLine(dc, m_pData3, kIndexLineColors[2], m_nParam1);
}

void CKIVIndex_BOLL::DrawTitle(CDC* dc) {
  if (!dc) return;
  const int idx = TitleBar();
  if (idx < 0) return;
  char title[64];
  std::snprintf(title, sizeof title, "BOLL (%d,%d) -- ", m_nParam1, m_nParam2);
  DrawTitleTexts(dc, title,
                 {{Format("MID %.3f", m_pData1[idx]), kIndexLineColors[0]},
                  {Format("UPPER %.3f", m_pData2[idx]), kIndexLineColors[1]},
                  {Format("LOWER1 %.3f", m_pData3[idx]), kIndexLineColors[2]}});
  CKIVIndex_Base::DrawTitle(dc);
}
