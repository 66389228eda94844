/*
 * Computes lines over input_->records in five passes that Run chains in a fixed order. The passes
 * are a rolling least-squares slope of close against x, a fast exponential average of closes, and
 * a slow exponential average of close plus a slope projection, seeded at record 20. Next comes a
 * boosted price that drives the fast line anew, and last a crossing state per record. Each pass
 * writes its done count into the input, and later passes test the earlier counts. The order
 * matters: PassBoost rewrites fast using slow, and PassStates reads the rewritten fast.
 */
#include "chart/engine/KivEMASLOPE.h"

#include <algorithm>
#include <cmath>

namespace kiv {

namespace {

// a / b, 0 where b is 0.
double Quotient(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

}  // namespace

void CKivEMASLOPE::Run() {
  if (!input_) return;
  PassSlope();
  PassFast();
  PassSlow();
  PassBoost();
  PassStates();
}

void CKivEMASLOPE::PassSlope() {
  std::vector<EmaSlopeRecord>& r = input_->records;
  const int n = static_cast<int>(r.size());
  // With fewer than window + 1 records the slopes and slopeDone stay untouched.
  if (n < kSlopeWindow + 1) return;
  // The first slope sits at index window − 1 and covers records 0..window − 1.
  for (int i = kSlopeWindow - 1; i < n; ++i) {
    double sumC = 0, sumX = 0;
    for (int k = i - kSlopeWindow + 1; k <= i; ++k) {
      sumC += r[k].close;
      sumX += r[k].x;
    }
    const double meanC = sumC / kSlopeWindow, meanX = sumX / kSlopeWindow;
    double cov = 0, var = 0;
    for (int k = i - kSlopeWindow + 1; k <= i; ++k) {
      cov += (r[k].close - meanC) * (r[k].x - meanX);
      var += (r[k].x - meanX) * (r[k].x - meanX);
    }
    // Least-squares slope cov/var, or 0 when every x in the window is equal. For a window of
    // three, closes 1, 2, 3 at x 0, 1, 2 give cov 2 and var 2, so the slope is 1.
    r[i].slope = static_cast<float>(Quotient(cov, var));
  }
  input_->slopeDone = n;
}

void CKivEMASLOPE::PassFast() {
  std::vector<EmaSlopeRecord>& r = input_->records;
  const int n = static_cast<int>(r.size());
  if (n < 2) return;
  r[0].fast = r[0].close;
  for (int i = 1; i < n; ++i) {
    // Exponential average with weight 2/(P+1). With P = 3 this is (2·close + 2·previous)/4, the
    // mean of the close and the previous value.
    r[i].fast = static_cast<float>((2.0 * r[i].close + (fastPeriod_ - 1) * double(r[i - 1].fast)) / (fastPeriod_ + 1));
  }
  input_->fastDone = n;
}

void CKivEMASLOPE::PassSlow() {
  std::vector<EmaSlopeRecord>& r = input_->records;
  const int n = static_cast<int>(r.size());
  if (input_->slopeDone == 0) return;
  // Seeded at record 20 with close + 38·slope. Later records feed close + 19·slope into an average
  // of slowPeriod_, and records before 20 keep whatever slow they held.
  r[20].slow = static_cast<float>(double(r[20].close) + 38.0 * r[20].slope);
  for (int i = 21; i < n; ++i) {
    r[i].slow = static_cast<float>(
        (2.0 * (double(r[i].close) + 19.0 * r[i].slope) + (slowPeriod_ - 1) * double(r[i - 1].slow)) /
        (slowPeriod_ + 1));
  }
  input_->slowDone = n;
}

void CKivEMASLOPE::PassBoost() {
  std::vector<EmaSlopeRecord>& r = input_->records;
  const int n = static_cast<int>(r.size());
  // The first 20 records pass their close through unchanged. From record 20 on, `fast` recomputes
  // the fast line from the boosted price and the previous fast value.
  for (int i = 0; i < std::min(20, n); ++i) r[i].boosted = r[i].close;
  const auto fast = [&](int i) {
    r[i].fast =
        static_cast<float>((2.0 * r[i].boosted + (fastPeriod_ - 1) * double(r[i - 1].fast)) / (fastPeriod_ + 1));
  };
  if (n > 20) {
    // Sweep A: a strong rise closing near its high while below the slow line
    // doubles its step.
    for (int i = 20; i < n; ++i) {
      // The bar must beat 2.8% and each of the four previous one-bar returns. For example, returns
      // of 1%, 3%, 2% and 0% raise the bar to 3%.
      double largest = 0.028;
      for (int k = i - 4; k < i; ++k) {
        largest = std::max(largest, Quotient(double(r[k].close) - r[k - 1].close, r[k - 1].close));
      }
      const bool nearHigh =
          r[i].high != r[i].open && Quotient(double(r[i].close) - r[i].open, double(r[i].high) - r[i].open) > 0.8;
      const double rise = Quotient(double(r[i].close) - r[i - 1].close, r[i - 1].close);
      if (r[i].slow > r[i].fast && nearHigh && rise > largest) {
        // For example, a previous close of 10 and a close of 10.5 boost to 11.
        r[i].boosted = static_cast<float>(2.0 * (double(r[i].close) - r[i - 1].close) + r[i - 1].close);
      } else {
        r[i].boosted = r[i].close;
      }
      fast(i);
    }
    // Sweep B: a crossing pushes the boosted price away from the previous one.
    float pf = r[20].fast, pb = r[20].boosted;
    for (int i = 20; i < n; ++i) {
      const float beforeF = r[i].fast, beforeB = r[i].boosted;
      if (r[i].fast > r[i].slow && r[i - 1].slow > pf) {
        // For example, pb 10 and boosted 10.2 give max(10.4, 0.8 + 10) = 10.8.
        r[i].boosted = static_cast<float>(std::max(double(pb) * 1.04, std::fabs(double(r[i].boosted) - pb) * 4.0 + pb));
      } else if (r[i].slow > r[i].fast && pf > r[i - 1].slow && r[i].close > r[i - 1].close) {
        r[i].boosted = static_cast<float>(std::fabs(double(r[i].boosted) - pb) * 4.0 + pb);
      }
      fast(i);
      pf = beforeF;
      pb = beforeB;
    }
    // Sweep C: the upward crossing on a rising close, then a cap on the jump.
    float qb = r[20].boosted, pc = r[20].boosted;
    pf = r[20].fast;
    for (int i = 20; i < n; ++i) {
      const float beforeF = r[i].fast, beforeB = r[i].boosted;
      if (r[i].fast > r[i].slow && r[i - 1].slow > pf && r[i].close > r[i - 1].close) {
        r[i].boosted = static_cast<float>(std::max(double(qb) * 1.04, std::fabs(double(r[i].boosted) - qb) * 4.0 + qb));
      }
      const float afterRule = r[i].boosted;
      // A jump above 2.3 times the previous record's pre-cap value is cut to 1.3 times it. pc
      // keeps the value before the cap.
      if (double(r[i].boosted) > double(pc) * 2.3) r[i].boosted = static_cast<float>(double(pc) * 1.3);
      fast(i);
      pf = beforeF;
      qb = beforeB;
      pc = afterRule;
    }
  }
  input_->boostDone = n;
}

void CKivEMASLOPE::PassStates() {
  std::vector<EmaSlopeRecord>& r = input_->records;
  const int n = static_cast<int>(r.size());
  if (input_->slowDone < 22) return;  // the slow line must reach record 21
  for (int i = 21; i < n; ++i) {
    // The fast−slow gap is d(i−1) = num at the previous record, and den = d(i−1) − d(i). t is
    // where the straight gap line crosses zero, as a fraction of the step: gaps 2 then −2 give t
    // 0.5 (a crossing), and gaps 2 then 1 give t 2 (none).
    const double num = double(r[i - 1].fast) - r[i - 1].slow;
    const double den = double(r[i].slow) - r[i - 1].slow - r[i].fast + r[i - 1].fast;
    double t;
    if (den == 0.0) {
      // Parallel lines never cross (a huge t); lines that coincide give NaN, which also counts as
      // no crossing.
      t = num == 0.0 ? std::nan("") : HUGE_VAL;
    } else {
      t = static_cast<float>(num / den);
    }
    const bool cross = t >= 0.0 && t <= 1.0;  // false for a NaN
    // A gap of 0 at i−1 gives t = 0 and counts as a crossing. States: 3 crossed from at or above,
    // 4 stayed above; 1 crossed from below, 2 stayed below.
    if (r[i - 1].fast >= r[i - 1].slow) {
      r[i].state = cross ? 3 : 4;
    } else {
      r[i].state = cross ? 1 : 2;
    }
  }
  input_->stateDone = n;
}

}  // namespace kiv
