// GENRE_FINAN: the finance values behind an industry's grade, as the personal
// advice report reads them from the industry block of a TGRecord: the
// industry, its name and the block's first ten finance values as floats
// (the server sends thousandths; here they are divided by 1000).
// CResolve::ComputeGradeCode grades three pairs of them, each a value
// against its comparison value: f0/f5 profitability, f2/f7 growth, f3/f8
// valuation. A plain value; any thread.
#pragma once

#include <cstring>
#include <string_view>

#include "data/TGRecord.h"
#include "net/StockId.h"
#include "platform/sys/GbkText.h"

struct GENRE_FINAN {
  StockId industry = 0;
  char name[16] = {};  // NUL-terminated
  float f0 = 0, f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0, f7 = 0, f8 = 0, f9 = 0;
};

namespace kiv {

// The view of a record's industry block. The record keeps at most 14 bytes
// of name; a block filled to the brim still gives a terminated name, cut at
// 15 bytes on a character boundary.
inline GENRE_FINAN GenreFinanOf(const TGIndustryBlock& block) {
  GENRE_FINAN finan;
  finan.industry = block.industry;
  const std::string_view name(block.industryName, strnlen(block.industryName, sizeof block.industryName));
  const size_t kept = GbkPrefixLength(name, sizeof finan.name - 1);
  std::memcpy(finan.name, name.data(), kept);
  float* const values[] = {&finan.f0, &finan.f1, &finan.f2, &finan.f3, &finan.f4,
                           &finan.f5, &finan.f6, &finan.f7, &finan.f8, &finan.f9};
  for (int i = 0; i < 10; ++i) *values[i] = static_cast<float>(block.finance[i] / 1000.0);
  return finan;
}

}  // namespace kiv
