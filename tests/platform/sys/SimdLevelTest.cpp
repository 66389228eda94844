// The level a widened loop may use: the processor's, capped by a test at
// the level it asks for and never raised above the processor's.
#include "platform/sys/SimdLevel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiv {
namespace {

TEST(SimdLevelTest, ACapLowersTheUsableLevelButNeverRaisesIt) {
  const SimdLevel supported = SupportedSimdLevel();
  ASSERT_EQ(UsableSimdLevel(), supported) << "no cap before a test sets one";
  for (SimdLevel cap : {SimdLevel::kPlain, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    SetSimdLevelForTesting(cap);
    EXPECT_EQ(UsableSimdLevel(), std::min(cap, supported)) << SimdLevelName(cap);
    EXPECT_EQ(SupportedSimdLevel(), supported) << SimdLevelName(cap);
  }
  // kAvx512 is no cap at all.
  EXPECT_EQ(UsableSimdLevel(), supported);
}

}  // namespace
}  // namespace kiv
