// The kept canvas's partial copy: only the top-left part asked for reaches
// the target, cut to the surface, and nothing at all from a canvas that is
// not made.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/gdi/Canvas.h"
#include "tests/platform/gdi/GdiTestSupport.h"

namespace kiv {
namespace gdi {
namespace {

using test::Canvas;
using test::kRed;
using test::kWhite;

struct PartCase {
  std::string name;
  CSize kept;    // the kept surface's size (0 x 0: never made)
  CPoint at;     // where the part goes on the target
  CSize asked;   // width x height asked for
  CRect copied;  // what turns red on the 20 x 20 white target
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class KeptCanvasPartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(KeptCanvasPartTest, CopiesOnlyTheTopLeftPartAskedForCutToTheSurface) {
  const PartCase& c = GetParam();
  KeptCanvas kept;
  kept.Rebuild(c.kept.cx, c.kept.cy);
  if (kept.IsReady()) kept.Dc().FillSolidRect(0, 0, c.kept.cx, c.kept.cy, kRed);
  Canvas target(20, 20, kWhite);
  kept.CopyTo(target.dc, c.at.x, c.at.y, c.asked.cx, c.asked.cy);
  EXPECT_EQ(target.Changed(kWhite), c.copied);
  EXPECT_EQ(target.Count(kRed), c.copied.Width() * c.copied.Height());
}

INSTANTIATE_TEST_SUITE_P(
    Parts, KeptCanvasPartTest,
    ::testing::Values(PartCase{"PartInside", CSize(10, 8), CPoint(2, 3), CSize(4, 5), CRect(2, 3, 6, 8)},
                      PartCase{"WholeSurface", CSize(10, 8), CPoint(0, 0), CSize(10, 8), CRect(0, 0, 10, 8)},
                      PartCase{"LargerThanTheSurface", CSize(6, 4), CPoint(1, 1), CSize(15, 15), CRect(1, 1, 7, 5)},
                      PartCase{"NothingWide", CSize(10, 8), CPoint(0, 0), CSize(0, 5), CRect()},
                      PartCase{"NegativeHeight", CSize(10, 8), CPoint(0, 0), CSize(5, -1), CRect()},
                      PartCase{"NotMade", CSize(0, 0), CPoint(0, 0), CSize(5, 5), CRect()}),
    [](const ::testing::TestParamInfo<PartCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gdi
}  // namespace kiv
