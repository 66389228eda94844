// RYKIVDesk when its X server goes away under it: the program ends through
// its own exit steps, with status 0, rather than in Xlib's exit (status 1,
// nothing of the exit done).
#include <gtest/gtest.h>

#include <string>

#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

class DeskXServerGoneScreenTest : public DeskProgramTest {};

TEST_F(DeskXServerGoneScreenTest, EndsThroughItsExitWhenTheXServerGoes) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));  // logs in by itself
  std::unique_ptr<DeskProcess> desk;
  ASSERT_NO_FATAL_FAILURE(StartCompact(&desk, "desk.out", "gone"));
  ASSERT_TRUE(standin_.WaitForConnections(1));
  screen_.Close();
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
  EXPECT_TRUE(standin_.WaitForOpenConnections(0));  // the link closed on the way out
}

}  // namespace
}  // namespace kiv::test
