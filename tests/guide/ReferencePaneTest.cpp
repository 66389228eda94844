// The reference pane that docs/writing-a-window.md quotes, against the
// stand-in as the program's quote panes are tested: made, it asks for its
// stock through the program's request procedure and shows the last price;
// its base's request timer asks again every period, though the pane writes
// no timer handler; a stock change clears what it showed.
#include "tests/guide/ReferencePane.h"

#include <gtest/gtest.h>

#include "tests/guide/ReferenceIds.h"
#include "tests/panes/QuotePanesTestSupport.h"

namespace kiv::test {
namespace {

class ReferencePaneTest : public QuotePaneTest {
 protected:
  ReferencePane& Open() { return OpenPane<ReferencePane>("BlockReference", 300, 60); }
};

TEST_F(ReferencePaneTest, ShowsTheLastPriceOfItsStockAndAsksAgainEveryPeriod) {
  ReferencePane& pane = Open();
  pane.SetStock(kSh600000);
  ASSERT_TRUE(PumpUntil([&] { return pane.ShownPrice() != 0; }, 60000));
  ASSERT_NO_FATAL_FAILURE(Probe());
  const size_t first = Logged(DT_QUOTE);
  EXPECT_GE(first, 1u);
  for (size_t i = 1; i <= 3; ++i) {
    Advance(kReferencePanePeriodMs);
    ASSERT_NO_FATAL_FAILURE(Probe());
    EXPECT_EQ(Logged(DT_QUOTE), first + i) << "period " << i;
  }
}

TEST_F(ReferencePaneTest, AStockChangeClearsThePriceItShowed) {
  ReferencePane& pane = Open();
  ExpectAStockChangeClearsThePane(pane, [&] { return pane.ShownPrice() != 0; });
}

}  // namespace
}  // namespace kiv::test
