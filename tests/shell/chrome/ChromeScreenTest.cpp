// The main window's chrome on the real SDL display under Xvfb: the title bar,
// the ticker with the values the stand-in served, the About box and an alert
// pop-up, each checked by pixels of the X screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "shell/chrome/ChromeIds.h"
#include "shell/chrome/KivDesk_Dlg_Msg.h"
#include "shell/chrome/KivDesk_Title.h"
#include "shell/chrome/Kiv_Dlg_About.h"
#include "shell/look/KivUiTheme.h"
#include "tests/shell/chrome/TickerTestSupport.h"
#include "tests/support/XvfbScreen.h"

namespace kiv::test {
namespace {

// Whether a pixel of exactly `colour` lies in the screen rectangle.
bool ShotHas(const Screenshot& shot, const CRect& area, COLORREF colour) {
  // Scans the half-open rectangle row by row, so `right` and `bottom` are never read, and stops at
  // the first match; an empty or inverted rectangle returns false.
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (shot.Pixel(x, y) == colour) return true;
    }
  }
  return false;
}

// Turns a client point of `wnd` into X screen coordinates so a screenshot pixel can be read there;
// for example, client (4,4) of a window whose client origin is at screen (20,20) reads screen
// (24,24).
CPoint OnScreen(CWnd& wnd, int x, int y) {
  CPoint p(x, y);
  wnd.ClientToScreen(&p);
  return p;
}

// Adds a real X screen to the chrome fixture; each test opens it at the size its windows need.
class ChromeScreenTest : public ChromeWindowTest {
 protected:
  // Order matters here: windows are reset first, then the screen closes, and only then does the
  // base fixture tear down.
  void TearDown() override {
    ResetWindowSystemForTesting();  // every window goes before the display
    screen_.Close();
    ChromeWindowTest::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(ChromeScreenTest, ShowsTheTitleBarWithItsLogoButtonsAndSlogans) {
  // Skips rather than fails when Xvfb cannot be started, reporting kMissing; every test on the
  // real screen begins this way.
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  // The 1100x600 screen leaves room for the main window at (20,20)-(1070,300).
  ASSERT_TRUE(screen_.Open(1100, 600));
  TestWnd* main = Top("main", CRect(20, 20, 1070, 300));
  main->fill = 0x1A1A1A;
  // The eleven bitmap ids are passed in this order: background, logo, measure, then a normal and
  // an active image for exit, maximize, restore and to-tray.
  ScopedWindow<CKivDesk_Title> title(kIdbTitleBackground, kIdbTitleLogo, kIdbTitleMeasure, kIdbTitleExit,
                                     kIdbTitleExitActive, kIdbTitleMaximize, kIdbTitleMaximizeActive, kIdbTitleRestore,
                                     kIdbTitleRestoreActive, kIdbTitleToTray, kIdbTitleToTrayActive);
  // The height is taken from the kIdbTitleHeight skin bitmap, so the bar follows the skin rather
  // than a fixed number.
  ASSERT_TRUE(title.Create(nullptr, "CKivDesk_Title", WS_CHILD | WS_VISIBLE,
                           CRect(0, 0, 1050, SkinSize(kIdbTitleHeight).cy), main, kIdcTitleBar));
  // Set before the pump so that the first painting already uses the maximized state.
  title.SetMaximized(TRUE);
  Pump();
  CRect exit;
  // GetWindowRect already gives screen coordinates, so the exit rectangle needs no OnScreen
  // conversion.
  title.Button(CKivDesk_Title::kExit)->GetWindowRect(&exit);
  const CPoint logo = OnScreen(title, 4, 4);
  // Just right of the logo (its width plus 5), row 12 is expected to show column 0 of the
  // background bitmap.
  const CPoint column = OnScreen(title, SkinSize(kIdbTitleLogo).cx + 5, 12);
  const int sloganLeft = title.SloganLeft();
  // A 120x24 box that starts at the slogans' left edge, 2 pixels down; it only needs to contain
  // one pixel of the slogan colour.
  const CRect slogans(OnScreen(title, sloganLeft, 2), CSize(120, 24));
  // All four checks must hold on the same screenshot, so a partly painted screen does not count.
  auto shows = [&](const Screenshot& s) {
    return s.Pixel(logo.x, logo.y) == SkinPixel(kIdbTitleLogo, 4, 4) &&
           s.Pixel(column.x, column.y) == SkinPixel(kIdbTitleBackground, 0, 12) &&
           s.Pixel(exit.left + 3, exit.top + 3) == SkinPixel(kIdbTitleExit, 3, 3) &&
           ShotHas(s, slogans, CKivDesk_Title::kSloganColour);
  };
  Screenshot shot;
  // The predicate and a label for the shot are handed to ShootUntil; the test passes only if it
  // reports true.
  EXPECT_TRUE(screen_.ShootUntil(shows, &shot, "chrome-title-bar"));
}

TEST_F(ChromeScreenTest, ShowsTheAboutBoxWithItsPictureAndVersion) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(800, 600));
  ScopedWindow<CKiv_Dlg_About> about;
  ASSERT_TRUE(about.Create(kIddAbout));
  Pump();
  // The picture's top lies kPictureBelowStrip below the strip; its centre pixel is sampled so a
  // misplaced edge cannot pass by chance.
  const int top = about.StripHeight() + CKiv_Dlg_About::kPictureBelowStrip;
  const CSize picture = SkinSize(kIdbProductPicture);
  const CPoint inPicture = OnScreen(about, CKiv_Dlg_About::kPictureLeft + picture.cx / 2, top + picture.cy / 2);
  // Client (150,4) lies inside the strip and is compared with column 0 of the strip bitmap at row
  // 4.
  const CPoint strip = OnScreen(about, 150, 4);
  const CPoint frame = OnScreen(about, 0, about.StripHeight() + 10);
  // VersionRect is in client coordinates and is converted in place before the text colour is
  // searched for.
  CRect version = about.VersionRect();
  about.ClientToScreen(&version);
  auto shows = [&](const Screenshot& s) {
    return s.Pixel(inPicture.x, inPicture.y) == SkinPixel(kIdbProductPicture, picture.cx / 2, picture.cy / 2) &&
           s.Pixel(strip.x, strip.y) == SkinPixel(kIdbDialogStrip, 0, 4) &&
           s.Pixel(frame.x, frame.y) == CKiv_Dlg_About::kFrame && ShotHas(s, version, UiTheme().clrText);
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shows, &shot, "chrome-about"));
}

TEST_F(ChromeScreenTest, ShowsAnAlertPopUpInTheCornerAboveTheMainWindow) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(900, 700));
  // The main window covers the whole 900x700 screen, so the corner pop-up must show above it.
  TestWnd* main = Top("main", CRect(0, 0, 900, 700));
  main->fill = 0x1A1A1A;
  // Activated before the pop-up exists, so the check after showing proves the pop-up did not take
  // activation.
  main->SetActiveWindow();
  Pump();
  WatchAlert alert;
  alert.stock = MakeStockId(600519, kMarketShanghai);
  std::strncpy(alert.name, "桐岭酒业", sizeof alert.name - 1);
  // Flags on both sides (0x1 and 0x2 for buy, 0x1000 for sell, as in the layout cases), so the
  // body holds both clrRise and clrFall text, which the predicate requires.
  ScopedWindow<CKivDesk_Dlg_Msg> popup(0, &alert, 0x1 | 0x2 | 0x1000, main);
  ASSERT_TRUE(popup.Create());
  popup.ShowWindow(SW_SHOWNOACTIVATE);
  Pump();
  EXPECT_EQ(CWnd::GetActiveWindow(), main);
  CRect body;
  popup.GetWindowRect(&body);
  // The body is the window inset by the 1-pixel border, starting 23 pixels down, below the title
  // band and the border line at row 22.
  body = CRect(body.left + 1, body.top + 23, body.right - 1, body.bottom - 1);
  // Client row 6 is compared with strip row 5: the same one-row offset that the headless test uses
  // at (100,5) against row 4.
  const CPoint strip = OnScreen(popup, 110, 6);
  const CPoint border = OnScreen(popup, 0, 60);
  auto shows = [&](const Screenshot& s) {
    return s.Pixel(strip.x, strip.y) == SkinPixel(kIdbDialogStrip, 0, 5) &&
           s.Pixel(border.x, border.y) == CKivDesk_Dlg_Msg::kBorder &&
           ShotHas(s, body, CKivDesk_Dlg_Msg::kNameColour) && ShotHas(s, body, UiTheme().clrRise) &&
           ShotHas(s, body, UiTheme().clrFall);
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shows, &shot, "chrome-alert"));
}

// The ticker on the real display, fed by the stand-in.
class TickerScreenTest : public TickerFixture {
 protected:
  // The ticker closes before the remaining windows are reset, and the screen closes only after
  // both.
  void TearDown() override {
    CloseTicker();
    ResetWindowSystemForTesting();
    screen_.Close();
    TickerFixture::TearDown();
  }
  XvfbScreen screen_;
};

TEST_F(TickerScreenTest, ShowsTheServedIndicesInTheColourOfTheirChange) {
  if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
  ASSERT_TRUE(screen_.Open(1400, 300));
  CKivDesk_Wnd_Toolbar& ticker = Open(1322, TRUE);
  // Waits until the served quotes have arrived, so the colours painted next reflect them.
  ASSERT_TRUE(WaitForServedQuotes());
  Pump();
  auto figures = [&](int i) {
    // Each cell minus its first 45 pixels, in screen coordinates; only the figures' part is
    // searched.
    CRect cell = ticker.CellRect(i);
    cell.left += 45;
    ticker.ClientToScreen(&cell);
    return cell;
  };
  auto shows = [&](const Screenshot& s) {
    for (int i = 0; i < CKivDesk_Wnd_Toolbar::kIndexCount; ++i) {
      const standin::IndexQuote q = Served(i);
      // Rise colour only when `last` is strictly above `previousClose`; an unchanged index (for
      // example 3001.2 against 3001.2) must show clrFall.
      const COLORREF want = q.last > q.previousClose ? UiTheme().clrRise : UiTheme().clrFall;
      if (!ShotHas(s, figures(i), want)) return false;
    }
    return true;
  };
  Screenshot shot;
  EXPECT_TRUE(screen_.ShootUntil(shows, &shot, "chrome-ticker"));
  // Read from the screenshot ShootUntil left in `shot`, after the colour check.
  const CPoint border = OnScreen(ticker, 0, 10);
  EXPECT_EQ(shot.Pixel(border.x, border.y), CKivDesk_Wnd_Toolbar::kBorder);
}

}  // namespace
}  // namespace kiv::test
