#include "platform/backend/X11Connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if KIV_HAVE_XSHAPE
#include <X11/Xlib.h>
#endif

#include <setjmp.h>

#include <atomic>

#include "platform/sys/Trace.h"

namespace kiv {

namespace {

std::atomic<bool> g_lost{false};
std::atomic<int> g_errors{0};

#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
::Display* g_display = nullptr;
void (*g_onLost)() = nullptr;

// Where a lost connection takes the thread back to, while it runs an SDL
// call that may wait on the server (RunUnlessX11ConnectionLost).
thread_local sigjmp_buf* t_backFromWait = nullptr;

// An error reply: traced, and the program goes on (returning is what tells
// Xlib so). The request that failed is named by its major and minor codes,
// the resource by its id.
int TraceXError(::Display*, XErrorEvent* error) {
  g_errors.fetch_add(1);
  KivTrace("X error %d on request %d.%d for resource 0x%lx (serial %lu); going on\n",
           static_cast<int>(error->error_code), static_cast<int>(error->request_code),
           static_cast<int>(error->minor_code), static_cast<unsigned long>(error->resourceid),
           static_cast<unsigned long>(error->serial));
  return 0;
}

int TraceConnectionLost(::Display*) {
  if (!g_lost.exchange(true)) KivTrace("the X server connection is lost; the program ends\n");
  return 0;
}

// Instead of Xlib's exit: the program is told once and ends through its own
// exit steps; Xlib's calls on the dead connection return without effect.
// All but its waits for an event: XIfEvent looks only for its event and,
// once this returns, would go round for ever. A thread in such a wait (an
// SDL call under RunUnlessX11ConnectionLost) is taken back out of it.
void EndThroughTheProgram(::Display*, void*) {
  static std::atomic<bool> told{false};
  g_lost = true;
  if (!told.exchange(true) && g_onLost) g_onLost();
  if (sigjmp_buf* back = t_backFromWait) {
    t_backFromWait = nullptr;
    siglongjmp(*back, 1);
  }
}
#endif

}  // namespace

int WatchX11Connection(SDL_Window* window, void (*onLost)()) {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  if (info.info.x11.display == nullptr) return -1;
  g_display = info.info.x11.display;
  g_onLost = onLost;
  XSetErrorHandler(TraceXError);
  XSetIOErrorHandler(TraceConnectionLost);
  XSetIOErrorExitHandler(g_display, EndThroughTheProgram, nullptr);
  return ConnectionNumber(g_display);
#else
  (void)window;
  (void)onLost;
  return -1;
#endif
}

bool X11ConnectionLost() { return g_lost.load(); }

bool RunUnlessX11ConnectionLost(void (*call)(SDL_Window*), SDL_Window* window) {
  if (g_lost) return false;
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  // Only C frames (SDL's, Xlib's) and the handler lie between here and the
  // jump back, and none of them is entered again: every later call of the
  // display is passed by once the connection is lost.
  sigjmp_buf back;
  if (sigsetjmp(back, 0) != 0) return false;
  t_backFromWait = &back;
  call(window);
  t_backFromWait = nullptr;
#else
  call(window);
#endif
  return !g_lost;
}

bool X11EventsWaiting() {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (g_display == nullptr || g_lost) return false;
  return XEventsQueued(g_display, QueuedAfterFlush) > 0;
#else
  return false;
#endif
}

bool X11InputFocusIsNowhere() {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (g_display == nullptr || g_lost) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(g_display, &focus, &revert);
  return focus == None;
#else
  return false;
#endif
}

bool X11ButtonOf(const SDL_SysWMmsg* message, X11Button* button) {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type != ButtonPress && event.type != ButtonRelease) return false;
  const XButtonEvent& b = event.xbutton;
  if (b.button != Button1 && b.button != Button2 && b.button != Button3) return false;
  button->press = event.type == ButtonPress;
  button->button = b.button == Button3 ? 1 : b.button == Button2 ? 2 : 0;
  button->rootX = b.x_root;
  button->rootY = b.y_root;
  button->timeMs = static_cast<uint32_t>(b.time);
  return true;
#else
  (void)message;
  (void)button;
  return false;
#endif
}

bool X11PointerButtons(const SDL_SysWMmsg* message, int* buttons) {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  unsigned int state = 0;
  if (event.type == MotionNotify) {
    state = event.xmotion.state;
  } else if (event.type == EnterNotify || event.type == LeaveNotify) {
    state = event.xcrossing.state;
  } else {
    return false;
  }
  *buttons = ((state & Button1Mask) ? 1 : 0) | ((state & Button3Mask) ? 2 : 0) | ((state & Button2Mask) ? 4 : 0);
  return true;
#else
  (void)message;
  (void)buttons;
  return false;
#endif
}

bool X11PointerEventPlace(const SDL_SysWMmsg* message, X11PointerPlace* place) {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type == EnterNotify || event.type == LeaveNotify) {
    const XCrossingEvent& c = event.xcrossing;
    *place = X11PointerPlace{c.window, false, c.x, c.y, c.x_root, c.y_root};
    return true;
  }
  if (event.type == MotionNotify) {
    const XMotionEvent& m = event.xmotion;
    *place = X11PointerPlace{m.window, false, m.x, m.y, m.x_root, m.y_root};
    return true;
  }
  // Buttons 4 to 7 turn the wheel: SDL makes no button event of them.
  const bool button = event.type == ButtonPress || event.type == ButtonRelease;
  if (button && (event.xbutton.button < 4 || event.xbutton.button > 7)) {
    const XButtonEvent& b = event.xbutton;
    *place = X11PointerPlace{b.window, true, b.x, b.y, b.x_root, b.y_root};
    return true;
  }
  return false;
#else
  (void)message;
  (void)place;
  return false;
#endif
}

bool X11PointerOnScreen(int* x, int* y) {
#if KIV_HAVE_XSHAPE && defined(SDL_VIDEO_DRIVER_X11)
  if (g_display == nullptr || g_lost) return false;
  ::Window root = 0;
  ::Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(g_display, DefaultRootWindow(g_display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                     &mask)) {
    return false;
  }
  if (g_lost) return false;
  *x = rootX;
  *y = rootY;
  return true;
#else
  (void)x;
  (void)y;
  return false;
#endif
}

int X11ErrorsSeen() { return g_errors.load(); }

}  // namespace kiv
