// The program tests' fixture: RYKIVDesk run as a process in a scratch
// folder whose kivdesk.ini points at a stand-in in the test's process, with
// a settings folder and a single-instance folder of its own, on a private X
// server that xdotool drives and ImageMagick reads back.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/FieldIds.h"
#include "net/KivNetPack.h"
#include "platform/sys/SingleInstance.h"
#include "platform/ui/UiTypes.h"
#include "tests/desk/DeskProcess.h"
#include "tests/support/ShortFolder.h"
#include "tests/support/StandinLink.h"
#include "tests/support/XvfbScreen.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;
// A point of the stock search pop-up's first row, selected as it opens (the
// pop-up stands at the bottom right of the screen, 150 x 200), right of the
// stock view's chart.
inline const CPoint kSearchFirstRow(kScreenWidth - 66, kScreenHeight - 171);
// Whether the search pop-up is open: its first row's selection colour
// around that point (page 0's list, beneath it, is dark but not black).
inline bool SearchShown(const Screenshot& s) {
  int selected = 0;
  for (int y = kSearchFirstRow.y - 4; y <= kSearchFirstRow.y + 4; ++y) {
    for (int x = kSearchFirstRow.x - 40; x <= kSearchFirstRow.x + 40; ++x) {
      selected += s.Pixel(x, y) == kiv::ui::kSelectionBack ? 1 : 0;
    }
  }
  return selected > 100;
}
constexpr COLORREF kRise = 0x0000E2;
constexpr COLORREF kFall = 0x2BA631;
constexpr COLORREF kTrayIconFace = 0x10308A;         // icon 179
constexpr COLORREF kWatchListBackground = 0x0F0F0F;  // page 0 below its rows

inline bool Black(COLORREF c) { return c == RGB(0, 0, 0); }

// How many pixels of a box show a rise or fall colour: the index figures.
inline int IndexFigurePixels(const Screenshot& s, const CRect& box) {
  int found = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) {
      const COLORREF c = s.Pixel(x, y);
      if (c == kRise || c == kFall) ++found;
    }
  }
  return found;
}

// The stand-in's clock for the program tests: Thursday 2026-03-19, 14:05
// Beijing, a trading day's afternoon.
inline standin::StandinOptions DeskStandinOptions() { return StandinAt(standin::BeijingTime(2026, 3, 19, 14, 5, 0)); }

class DeskProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XvfbScreen::Available() || !ProgramInPath("xdotool")) {
      GTEST_SKIP() << "needs Xvfb, ImageMagick's import and xdotool";
    }
    ASSERT_TRUE(standin_.Start()) << standin_.LastError();
    // The whole-market model the program's first pages ask for costs
    // seconds of a core, many more under a sanitizer: built here, before the
    // program starts, outside the bounded waits on the screen.
    standin_.PrepareMarket();
    ASSERT_TRUE(screen_.Open(kScreenWidth, kScreenHeight));
    WriteFileBytes(folder_.File("kivdesk.ini"),
                   "[Servers]\nMarketPort=" + std::to_string(standin_.MarketPort()) +
                       "\nBlockPort=" + std::to_string(standin_.BlockPort()) +
                       "\nListHost=127.0.0.1\nListPort=" + std::to_string(standin_.ListPort()) +
                       "\nHttpPort=" + std::to_string(standin_.HttpPort()) + "\n");
    ::mkdir(folder_.File("settings").c_str(), 0700);
    ASSERT_FALSE(runtime_.path().empty());
  }
  void TearDown() override {
    screen_.Close();
    standin_.Stop();
  }

  // The single-instance lock and socket: a short path, as a socket's must be.
  std::string Runtime() const { return runtime_.path(); }
  // extra: "NAME=value" entries for the program's environment besides the
  // fixture's own (DeskProcess's rules).
  std::unique_ptr<DeskProcess> StartDesk(const std::string& output, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + folder_.File("settings"),
                                            "XDG_RUNTIME_DIR=" + Runtime(), "DISPLAY=" + screen_.Display(),
                                            "SDL_VIDEODRIVER=x11", "KIV_DISPLAY="};
    environment.insert(environment.end(), extra.begin(), extra.end());
    return std::make_unique<DeskProcess>(KIV_DESK_PROGRAM, std::vector<std::string>(), folder_.path().string(),
                                         environment, folder_.File(output));
  }
  // Started (with the login filled in and automatic): the compact window
  // shows at the top left. shot names the screenshot.
  void StartCompact(std::unique_ptr<DeskProcess>* desk, const std::string& output, const std::string& shot,
                    const std::vector<std::string>& extra = {}) {
    *desk = StartDesk(output, extra);
    ASSERT_TRUE((*desk)->Started());
    Screenshot s;
    ASSERT_TRUE(
        screen_.ShootUntil([&](const Screenshot& x) { return !Black(x.Pixel(150, 14)); }, &s, shot + "-compact"))
        << Output(output);
  }
  // The compact window maximised from its title bar: the program's pages
  // show.
  void MaximiseFromTitleBar(const std::string& shot) {
    ASSERT_TRUE(Xdo("mousemove 215 14 click 1"));
    Screenshot s;
    ASSERT_TRUE(screen_.ShootUntil([&](const Screenshot& x) { return !Black(x.Pixel(kScreenWidth - 100, 14)); }, &s,
                                   shot + "-maximised"));
  }
  // Started (with the login filled in and automatic), then maximised from
  // the title bar: the program's pages show. shot names the screenshots.
  // Any step's failure is fatal to the test: call it inside
  // ASSERT_NO_FATAL_FAILURE to stop there.
  std::unique_ptr<DeskProcess> StartMaximised(const std::string& output, const std::string& shot,
                                              const std::vector<std::string>& extra = {}) {
    std::unique_ptr<DeskProcess> desk;
    StartCompact(&desk, output, shot, extra);
    if (!HasFatalFailure()) MaximiseFromTitleBar(shot);
    return desk;
  }
  // Closed from the maximised title bar's close button: status 0.
  void CloseMaximised(DeskProcess& desk, const std::string& output) {
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(kScreenWidth - 19) + " 14 click 1"));
    EXPECT_EQ(desk.Wait(), 0) << Output(output);
  }
  // The login dialog, centred on the screen, filled in by typing as a user
  // does (the name, Tab, the password) and confirmed with Return.
  void TypeLogin(const std::string& user, const std::string& password) {
    const CPoint centre(kScreenWidth / 2, kScreenHeight / 2);
    ASSERT_TRUE(Xdo("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y - 100)));
    ASSERT_TRUE(Xdo("type --delay 30 " + user));
    ASSERT_TRUE(Xdo("key Tab"));
    ASSERT_TRUE(Xdo("type --delay 30 " + password));
    ASSERT_TRUE(Xdo("key Return"));
  }
  // xdotool on the private screen.
  bool Xdo(const std::string& arguments) {
    return std::system(("DISPLAY=" + screen_.Display() + " xdotool " + arguments).c_str()) == 0;
  }
  std::string Output(const std::string& name) { return ReadFileBytes(folder_.File(name)); }
  // Whether the program asked the stand-in anything about this stock since
  // the requests were last cleared (the stock view asks for its bars on
  // opening).
  bool StockAsked(StockId stock) const {
    for (const standin::LoggedRequest& r : standin_.Requests()) {
      KivNetPack payload(r.payload);
      if (static_cast<StockId>(payload.GetInt32(FIELD_STOCK_ID, 0)) == stock) return true;
    }
    return false;
  }
  // Asks the running program to open the text, as another program does
  // through the single-instance channel. Until its stock table has arrived
  // (and at its login) it takes no code: asked again, within a generous
  // bound, until it answers otherwise.
  InstanceSendResult SendOpen(const std::string& text) {
    InstanceSendResult result = InstanceSendResult::kRefused;
    WaitUntil([&] {
      result = SendCopyDataToInstance("KivDesk", text, Runtime(), 60000);
      if (result != InstanceSendResult::kRefused) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return false;
    });
    return result;
  }
  // Fills in the login as a remembered ry0001 / 123456 (and with autoLogin
  // ticks automatic login), through kivdesk_settings.
  void PrefillLogin(bool autoLogin) {
    std::vector<std::string> arguments = {"--user", "ry0001", "--password", "123456"};
    if (autoLogin) arguments.push_back("--auto");
    DeskProcess tool(KIV_DESK_SETTINGS, arguments, folder_.path().string(),
                     {"XDG_CONFIG_HOME=" + folder_.File("settings")}, folder_.File("settings.out"));
    ASSERT_EQ(tool.Wait(), 0) << Output("settings.out");
  }

  ScratchFolder folder_{"desk"};
  ShortFolder runtime_;
  standin::StandinServer standin_{DeskStandinOptions()};
  XvfbScreen screen_;
};

}  // namespace kiv::test
