// The status bar's clock of the running program reads Beijing time, as the
// markets keep it, whatever the machine's zone: the suite's name ends in
// AnyZone, so it runs under Beijing's zone, UTC and New York's, and the
// program started from it inherits the zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/BeijingTime.h"
#include "shell/chrome/KivDesk_Wnd_Toolbar.h"
#include "shell/look/KivUiTheme.h"
#include "tests/desk/program/DeskProgramTestSupport.h"
#include "tests/desk/program/DeskViewGeometry.h"

namespace kiv::test {
namespace {

class DeskStatusClockAnyZone : public DeskDrawnTest {
 protected:
  // The clock's ink at a moment (seconds since 1970), in the maximised
  // status bar's font and text colour.
  static std::vector<CPoint> ClockInk(int64_t seconds) {
    const std::string text = CKivDesk_Wnd_Toolbar::FormatClock(BeijingTm(seconds));
    return DeskTextInk(UiTheme().lfNormal, text.c_str(), UiTheme().clrText);
  }
};

TEST_F(DeskStatusClockAnyZone, TheMaximisedStatusBarShowsBeijingTime) {
  ASSERT_NO_FATAL_FAILURE(PrefillLogin(true));
  auto desk = StartMaximised("desk.out", "clock");
  // The status bar's right end; the program's clock is the wall clock, and
  // may show the minute before the one the test reads.
  const CRect clock(kScreenWidth - 220, kScreenHeight - 30, kScreenWidth, kScreenHeight);
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        const int64_t now = NowSeconds();
        return DeskTextShown(s, clock, ClockInk(now), UiTheme().clrText) ||
               DeskTextShown(s, clock, ClockInk(now - 60), UiTheme().clrText);
      },
      &shot, "clock-status-bar"))
      << "the clock of " << CKivDesk_Wnd_Toolbar::ClockText() << " (Beijing)\n"
      << Output("desk.out");
  CloseMaximised(*desk, "desk.out");
}

}  // namespace
}  // namespace kiv::test
