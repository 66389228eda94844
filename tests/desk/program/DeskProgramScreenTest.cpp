// RYKIVDesk from start to exit, as a user runs it: the real program in a
// scratch folder whose kivdesk.ini points at a stand-in in this process,
// with a settings folder and single-instance folder of its own, on a
// private X server. xdotool types the login as a user would; the screen is
// read back at each step. A second start, and another process's copy-data
// request, reach the running program through its single-instance channel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/sys/SingleInstance.h"
#include "tests/desk/program/DeskProgramTestSupport.h"

namespace kiv::test {
namespace {

class DeskProgramScreenTest : public DeskProgramTest {};

// A session with no bus: the program shows its login without trying to
// launch one. The dbus-launch first on its PATH would never answer (as one
// that stalls does), and notes that it ran.
TEST_F(DeskProgramScreenTest, StartsWhereTheSessionHasNoBusWithoutLaunchingOne) {
  const std::string bin = folder_.File("bin");
  const std::string launched = folder_.File("launched");
  ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
  WriteFileBytes(bin + "/dbus-launch", "#!/bin/sh\necho \"$@\" >> '" + launched + "'\nexec sleep 120\n");
  ASSERT_EQ(::chmod((bin + "/dbus-launch").c_str(), 0700), 0);
  const char* path = std::getenv("PATH");
  auto desk =
      StartDesk("desk.out", {"DBUS_SESSION_BUS_ADDRESS=", "PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_TRUE(desk->Started());

  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(centre.x, centre.y)); }, &shot,
                                 "desk-no-bus-login"))
      << Output("desk.out");
  EXPECT_EQ(ReadFileBytes(launched), "");

  // Escape gives up the login: the program ends as it should.
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y - 100)));
  ASSERT_TRUE(Xdo("key Escape"));
  EXPECT_EQ(desk->Wait(), 0) << Output("desk.out");
}

TEST_F(DeskProgramScreenTest, LogsInShowsBothStatesGoesToTheTrayComesBackAndExits) {
  auto desk = StartDesk("desk.out");
  ASSERT_TRUE(desk->Started());
  const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
  Screenshot shot;

  // The login dialog, centred: the user types the name, then the password.
  ASSERT_TRUE(
      screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(centre.x, centre.y)); }, &shot, "desk-login"))
      << Output("desk.out");
  ASSERT_NO_FATAL_FAILURE(TypeLogin("ry0001", "123456"));

  // The compact main window at the top left: its title bar, and the index
  // figures the stand-in sent in its bottom strip; the tray icon shows (its
  // window may reach the screen after the main window's).
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return Black(s.Pixel(centre.x, centre.y)) && !Black(s.Pixel(150, 14)) &&
               IndexFigurePixels(s, CRect(40, 228, 300, 250)) >= 5 &&
               s.Pixel(kScreenWidth - 28, kScreenHeight - 16) == kTrayIconFace;
      },
      &shot, "desk-compact"))
      << Output("desk.out");
  EXPECT_TRUE(Black(shot.Pixel(320, 14)));  // 300 wide
  EXPECT_TRUE(standin_.WaitForConnections(1));

  // Maximised: the title bar across the screen, the page buttons, and page
  // 0, the watch list, dark below its rows.
  ASSERT_TRUE(Xdo("mousemove 215 14 click 1"));
  // The page paints after the title bar and the buttons: wait for it too.
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return !Black(s.Pixel(kScreenWidth - 100, 14)) && !Black(s.Pixel(55, 258)) &&
               s.Pixel(700, 400) == kWatchListBackground;
      },
      &shot, "desk-maximised"));
  EXPECT_GE(IndexFigurePixels(shot, CRect(110, kScreenHeight - 24, kScreenWidth, kScreenHeight)), 5);

  // To the tray: only the tray icon stays on the screen. The icon, set
  // aside while the maximised window covered its place, comes back once the
  // window has gone, which on a loaded machine may be a picture later.
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(kScreenWidth - 47) + " 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil(
      [&](const Screenshot& s) {
        return Black(s.Pixel(kScreenWidth - 100, 14)) && Black(s.Pixel(55, 258)) && Black(s.Pixel(150, 14)) &&
               s.Pixel(kScreenWidth - 28, kScreenHeight - 16) == kTrayIconFace;
      },
      &shot, "desk-tray"));
  EXPECT_TRUE(desk->Running());

  // A click on the tray icon brings the window back; to the tray again.
  ASSERT_TRUE(
      Xdo("mousemove " + std::to_string(kScreenWidth - 16) + " " + std::to_string(kScreenHeight - 16) + " click 1"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)); }, &shot,
                                 "desk-from-tray"));
  ASSERT_TRUE(Xdo("mousemove " + std::to_string(kScreenWidth - 47) + " 14 click 1"));
  ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return Black(s.Pixel(kScreenWidth - 100, 14)); }, &shot,
                                 "desk-tray-again"));

  // A second start ends at once, and the first comes back.
  auto second = StartDesk("second.out");
  EXPECT_EQ(second->Wait(), 0) << Output("second.out");
  EXPECT_TRUE(screen_.ShootUntil([&](const Screenshot& s) { return !Black(s.Pixel(kScreenWidth - 100, 14)); }, &shot,
                                 "desk-raised"));

  // Another process's copy-data request is taken by the running program.
  // (Its answer may come late when sanitized programs share a loaded machine.)
  EXPECT_EQ(SendOpen("16777217"), InstanceSendResult::kDelivered) << Output("desk.out");
  EXPECT_TRUE(desk->Running());

  // Closed from its title bar: status 0, the placement kept, the link to
  // the market-data server closed.
  CloseMaximised(*desk, "desk.out");
  EXPECT_NE(ReadFileBytes(folder_.File("system.ini")).find("Placement="), std::string::npos);
  EXPECT_TRUE(standin_.WaitForOpenConnections(0));
}

}  // namespace
}  // namespace kiv::test
