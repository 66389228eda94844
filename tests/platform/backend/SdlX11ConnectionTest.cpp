// The SDL display's own hold on the X connection, on a real X server: an X
// protocol error (a request naming a window that is gone) is traced and the
// program goes on, where Xlib's handler would end the process; a wake-up
// from another thread ends the display's wait without any X event, and a
// wait with nothing to wake it ends at its time-out; a connection lost while
// an SDL call waits on the server ends that call. Kept out of the unity
// batches: Xlib's macros (None, Bool, Status) would break the other files.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend/SdlDisplay.h"
#include "platform/backend/X11Connection.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/XvfbScreen.h"

// Last: after the test framework, whose names Xlib's macros (which
// SDL_syswm.h brings too) would replace.
#include <SDL.h>
#include <SDL_syswm.h>
#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#define KIV_TEST_HAVE_XLIB 1
#endif

namespace kiv {
namespace test {
namespace {

#if KIV_TEST_HAVE_XLIB

class SdlX11ConnectionTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (!XvfbScreen::Available()) GTEST_SKIP() << XvfbScreen::kMissing;
    ASSERT_TRUE(screen_.Open(800, 600));
    window_ = Top("w", CRect(10, 10, 210, 110));
    PumpPendingMessages();
    sdl_ = dynamic_cast<SdlDisplay*>(&CurrentDisplay());
    ASSERT_NE(sdl_, nullptr);
  }
  void TearDown() override {
    screen_.Close();
    WindowTest::TearDown();
  }
  // The display's own X connection, as SDL holds it.
  ::Display* Connection() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = sdl_->WindowOf(window_->m_hWnd);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
  }

  XvfbScreen screen_;
  TestWnd* window_ = nullptr;
  SdlDisplay* sdl_ = nullptr;
};

TEST_F(SdlX11ConnectionTest, AnXErrorIsTracedAndTheProgramGoesOn) {
  ::Display* display = Connection();
  ASSERT_NE(display, nullptr);
  // A window made and destroyed: its id names nothing any more.
  const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, gone);
  XSync(display, False);
  const int before = X11ErrorsSeen();
  XEvent wake;
  wake.xclient = XClientMessageEvent();
  wake.xclient.type = ClientMessage;
  wake.xclient.window = gone;
  wake.xclient.format = 32;
  XSendEvent(display, gone, False, NoEventMask, &wake);  // as a wake-up sent to a window just destroyed
  XSync(display, False);
  EXPECT_EQ(X11ErrorsSeen(), before + 1);
  // The display goes on: the window still shows and takes input.
  window_->ShowWindow(SW_HIDE);
  window_->ShowWindow(SW_SHOW);
  PumpPendingMessages();
  EXPECT_NE(sdl_->WindowOf(window_->m_hWnd), nullptr);
  EXPECT_FALSE(X11ConnectionLost());
}

TEST_F(SdlX11ConnectionTest, AWakeFromAnotherThreadEndsTheWaitAndATimeOutEndsItToo) {
  // Nothing pending, a short time-out: the wait ends by itself.
  PumpPendingMessages();
  sdl_->WaitForEvents(5);
  // An endless wait ends at a wake-up from another thread, whether that
  // comes before the wait began or during it.
  std::atomic<bool> woken{false};
  const auto start = std::chrono::steady_clock::now();
  std::thread waker([&] {
    woken = true;
    sdl_->Wake();
  });
  // Other events may end a wait too; the loop ends once the wake-up is sent,
  // and no wait after that waits for it.
  while (!woken.load()) sdl_->WaitForEvents(-1);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Another thread's look at the screen (a worker's GetSystemMetrics, its
// GetCursorPos) sends the X server nothing: reading a reply there could take
// into Xlib's queue the events the UI thread is about to poll the connection
// for, and the UI thread would sleep with input waiting. It sees what the
// UI thread saw last.
TEST_F(SdlX11ConnectionTest, AnotherThreadsScreenQueriesSendTheServerNothing) {
  ::Display* display = Connection();
  ASSERT_NE(display, nullptr);
  RECT uiWork{};
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &uiWork, 0));
  const int uiWidth = ::GetSystemMetrics(SM_CXSCREEN);
  XSync(display, False);
  const unsigned long before = XNextRequest(display);
  RECT work{};
  int width = 0, fullWidth = 0;
  std::thread worker([&] {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    width = ::GetSystemMetrics(SM_CXSCREEN);
    fullWidth = ::GetSystemMetrics(SM_CXFULLSCREEN);
    POINT cursor;
    ::GetCursorPos(&cursor);
  });
  worker.join();
  EXPECT_EQ(XNextRequest(display), before);
  EXPECT_EQ(CRect(work), CRect(uiWork));
  EXPECT_EQ(width, uiWidth);
  EXPECT_EQ(fullWidth, uiWork.right - uiWork.left);
}

// Stands for SDL's wait for a window's map or unmap (SDL_ShowWindow,
// SDL_HideWindow, SDL_DestroyWindow wait so): the connection is cut from
// under it, and it waits on the server for an event that never comes.
Bool NoEvent(::Display*, XEvent*, XPointer) { return False; }
void WaitForAnEventOnACutConnection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) std::_Exit(3);
  ::Display* display = info.info.x11.display;
  ::shutdown(ConnectionNumber(display), SHUT_RDWR);
  XEvent event;
  XIfEvent(display, &event, NoEvent, nullptr);
  std::_Exit(4);  // the wait ended as though the event had come
}

// The loss is for good, so it is tried in a process of its own: the call
// comes back, saying the connection is lost, and the program is told to
// quit (its ordinary exit). Xlib's wait would go round for ever once the
// loss is reported; the alarm ends such a child, failing the test.
TEST_F(SdlX11ConnectionTest, AConnectionLostWhileACallWaitsOnTheServerEndsTheCall) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::alarm(60);
        SDL_Window* window = sdl_->WindowOf(window_->m_hWnd);
        const bool ran = RunUnlessX11ConnectionLost(WaitForAnEventOnACutConnection, window);
        MSG quit;
        const bool quitPosted = ::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
        // As the program's exit: every window goes, then the display (which
        // leaves SDL alone now), and then the server.
        screen_.Close();
        std::_Exit(!ran && X11ConnectionLost() && quitPosted ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
}  // namespace test
}  // namespace kiv
