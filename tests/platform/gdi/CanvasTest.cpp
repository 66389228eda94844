// The kept canvas's partial copy: only the top-left part asked for reaches
// the target, cut to the surface, and nothing at all from a canvas that is
// not made. Its sizing for a paint (following the client, or kept at the
// first one) and its word that a surface was just made and holds nothing.
#include "platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// One paint's client after another: the surface's size afterwards and
// whether TakeNew said it was new.
struct SizingCase {
  std::string name;
  KeptCanvas::Sizing sizing;
  std::vector<CSize> clients;
  std::vector<CSize> sizes;
  std::vector<bool> made;
};

void PrintTo(const SizingCase& c, std::ostream* os) { *os << c.name; }

class KeptCanvasSizingTest : public ::testing::TestWithParam<SizingCase> {};

TEST_P(KeptCanvasSizingTest, PreparesTheSurfaceAsItsSizingSaysAndSaysOnceWhenItIsNew) {
  const SizingCase& c = GetParam();
  KeptCanvas kept(c.sizing);
  EXPECT_FALSE(kept.TakeNew()) << "nothing made yet";
  for (size_t k = 0; k < c.clients.size(); ++k) {
    SCOPED_TRACE("paint " + std::to_string(k));
    const bool ready = kept.Prepare(c.clients[k].cx, c.clients[k].cy);
    EXPECT_EQ(ready, c.sizes[k] != CSize(0, 0));
    EXPECT_EQ(kept.Size(), c.sizes[k]);
    EXPECT_EQ(kept.TakeNew(), c.made[k]);
    EXPECT_FALSE(kept.TakeNew()) << "said once";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paints, KeptCanvasSizingTest,
    ::testing::Values(SizingCase{"FollowsTheClient",
                                 KeptCanvas::Sizing::kFollowsClient,
                                 {CSize(10, 8), CSize(10, 8), CSize(6, 8), CSize(0, 0), CSize(6, 8)},
                                 {CSize(10, 8), CSize(10, 8), CSize(6, 8), CSize(0, 0), CSize(6, 8)},
                                 {true, false, true, false, true}},
                      SizingCase{"KeepsTheFirstClient",
                                 KeptCanvas::Sizing::kFirstClient,
                                 {CSize(0, 0), CSize(10, 8), CSize(10, 5), CSize(12, 9)},
                                 {CSize(0, 0), CSize(10, 8), CSize(10, 8), CSize(10, 8)},
                                 {false, true, false, false}}),
    [](const ::testing::TestParamInfo<SizingCase>& info) { return info.param.name; });

TEST(KeptCanvasTest, ARebuildIsNewAndAReleaseForgetsIt) {
  KeptCanvas kept;
  kept.Rebuild(4, 4);
  kept.Release();
  EXPECT_FALSE(kept.TakeNew());
  kept.Rebuild(4, 4);
  kept.Rebuild(5, 5);
  EXPECT_TRUE(kept.TakeNew());
  EXPECT_FALSE(kept.TakeNew());
}

}  // namespace
}  // namespace gdi
}  // namespace kiv
