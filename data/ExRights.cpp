/*
 * Adjusts a bar series for ex-rights events in place: each record is matched to the first bar,
 * from the search position on, whose Beijing date equals the record's date, and every bar before
 * that one gets its four prices rescaled.
 */
#include "data/ExRights.h"

#include <ctime>

#include "data/KLineSeries.h"
#include "platform/sys/BeijingTime.h"

namespace {

// The same trading day: the same date in Beijing, whatever the machine's zone.
bool SameLocalDate(int64_t a, int64_t b) {
  const int32_t da = kiv::BeijingDateOf(a);
  // A date of 0 counts as none, so two bars without a date never match.
  return da != 0 && da == kiv::BeijingDateOf(b);
}

// Example: price 10, cash 0.5, no rights, bonus 1 gives divisor 2 and (10 - 0.5) / 2 = 4.75.
float Adjust(float price, const ExRightsRecord& record, double divisor) {
  return static_cast<float>(
      (static_cast<double>(price) - record.cash + static_cast<double>(record.rightsPrice) * record.rightsRatio) /
      divisor);
}

}  // namespace

void ApplyExRights(CKLineSeries* series, const ExRightsRecord* records, const int* count, const int* startBar) {
  if (!series || !records || !count || *count < 1) return;
  int search = (startBar && *startBar > 0) ? *startBar : 0;
  const int bars = series->GetCount();
  for (int r = 0; r < *count; ++r) {
    const ExRightsRecord& record = records[r];
    if (search >= bars) continue;
    int found = -1;
    for (int k = search; k < bars; ++k) {
      if (SameLocalDate(series->Bar(k).time, record.date)) {
        found = k;
        break;
      }
    }
    if (found < 0) continue;  // the search position stays
    // Later records search only after this bar.
    search = found + 1;
    const double divisor = 1.0 + static_cast<double>(record.bonusRatio) + static_cast<double>(record.rightsRatio);
    if (divisor == 0.0) continue;  // a nonsense record must not turn prices into infinities
    // The matched bar and later bars keep their prices.
    for (int k = 0; k < found; ++k) {
      KLineBar& bar = series->Bar(k);
      bar.open = Adjust(bar.open, record, divisor);
      bar.high = Adjust(bar.high, record, divisor);
      bar.low = Adjust(bar.low, record, divisor);
      bar.close = Adjust(bar.close, record, divisor);
    }
  }
}
