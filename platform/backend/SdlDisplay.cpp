#include "platform/backend/SdlDisplay.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <SDL.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/X11Connection.h"
#include "platform/backend/X11Shape.h"
#include "platform/core/WindowSystem.h"
#include "platform/gdi/Surface.h"
#include "platform/sys/CodePage.h"
#include "platform/sys/ThreadSafety.h"
#include "platform/sys/Trace.h"

namespace kiv {

namespace {

// SDL keeps process-lifetime state (its D-Bus connection for input methods
// and the screen saver, X11 extension data) that it never frees; the leak
// checker of sanitizer builds is told to ignore what SDL allocates.
class SdlOwnedAllocations {
 public:
#if defined(__SANITIZE_ADDRESS__)
  SdlOwnedAllocations() { __lsan_disable(); }
  ~SdlOwnedAllocations() { __lsan_enable(); }
#else
  SdlOwnedAllocations() {}
#endif
};

UINT VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_APPLICATION: return VK_APPS;
    default: return 0;
  }
}

SDL_SystemCursor SystemCursorOf(UINT id) {
  switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
    case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
    case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
    case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648: return SDL_SYSTEM_CURSOR_NO;
    case 32649: return SDL_SYSTEM_CURSOR_HAND;
    case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

// Shows an icon as the window's icon. The icon's pixels are premultiplied;
// a window icon takes straight alpha. SDL cannot take an icon away again, so
// a window whose icon is removed keeps showing the last one.
void ShowSdlWindowIcon(SDL_Window* window, HICON icon) {
  const win::CursorInfo* record = win::CursorInfoOf(icon);
  if (!record || !record->image) return;
  gdi::Surface& image = *record->image;
  SDL_Surface* straight =
      SDL_CreateRGBSurfaceWithFormat(0, image.Width(), image.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!straight) return;
  const uint8_t* from = image.Pixels();
  SDL_LockSurface(straight);
  for (int y = 0; y < image.Height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * image.Stride());
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(straight->pixels) + static_cast<size_t>(y) * straight->pitch);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = in[x];
      const uint32_t a = p >> 24;
      uint32_t pixel = 0;
      if (a != 0) {
        auto unmultiply = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        pixel = (a << 24) | (unmultiply((p >> 16) & 0xFF) << 16) | (unmultiply((p >> 8) & 0xFF) << 8) |
                unmultiply(p & 0xFF);
      }
      out[x] = pixel;
    }
  }
  SDL_UnlockSurface(straight);
  SDL_SetWindowIcon(window, straight);
  SDL_FreeSurface(straight);
}

// Top-most tool windows (the alert pop-ups) and windows that never activate
// appear without taking the keyboard from the window that has it: SDL is told
// not to activate them when it shows them, and they are not raised (raising
// activates); they stay above the others as top-most windows, or by having
// been shown last.
bool ShownWithoutActivation(const win::Window* w) {
  constexpr DWORD kPopUp = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
  return (w->exStyle & WS_EX_NOACTIVATE) != 0 || (w->exStyle & kPopUp) == kPopUp;
}

// The X server went away: the program ends through its own exit steps (the
// modal loops end on the quit, and the main window's end saves what it
// saves), not through Xlib's exit. Runs on the UI thread, inside the Xlib
// call that found the connection gone.
void QuitOnLostConnection() { ::PostQuitMessage(0); }

// SDL connects to the session bus as it starts (for input methods). Where
// the session has none, libdbus would "autolaunch" one: it forks this
// already threaded process to run dbus-launch and reads the answer from a
// pipe with no time limit. A child that stalls before its exec, or a
// launcher that never answers, leaves the program stuck before its first
// window; a launcher that does answer leaves behind a bus daemon that
// nothing of the user's is on. So where there is no bus to find, the
// program (and what it starts) asks for none.
void AskForNoSessionBusWhereThereIsNone() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string userBus = std::string(runtime) + "/bus";
    if (::access(userBus.c_str(), F_OK) == 0) return;  // libdbus finds the user's bus there
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace

struct SdlDisplay::Impl {
  struct Shown {
    SDL_Window* window = nullptr;
    CRect rect;
    BYTE alpha = 255;
    std::string title;
    HICON icon = nullptr;        // shown as the window's icon
    bool topmost = false;        // kept above the others (WS_EX_TOPMOST)
    bool iconified = false;      // minimised: iconified on the screen, not gone
    bool shaped = false;         // the window has a region, its shape on screen
    std::vector<RECT> shape;     // that region's rectangles, window coordinates
    unsigned long shapedOn = 0;  // the X window the shape was last applied to
    bool dirty = true;
  };
  std::map<HWND, Shown> shown;
  // Only the UI thread talks to the X server. A query from another thread
  // (GetSystemMetrics on a worker) would read the connection itself and
  // could take into Xlib's queue the very events the UI thread is about to
  // poll for, leaving it asleep with input waiting. Other threads get the
  // screen and work area the UI thread saw last.
  std::thread::id uiThread;
  mutable Mutex screenMutex;
  CSize screen KIV_GUARDED_BY(screenMutex){1366, 768};
  CRect work KIV_GUARDED_BY(screenMutex){0, 0, 1366, 768};
  bool OnUiThread() const { return std::this_thread::get_id() == uiThread; }
  // SDL windows of top-level windows that hid or went, destroyed at the
  // next Flush, after the windows shown meanwhile were presented: a window
  // that shows where another goes (a tray icon where the main window hid)
  // is on the screen before the other leaves it, never a moment after.
  std::vector<SDL_Window*> leaving;
  // Leaving windows kept, hidden, while a mouse button is down: a window
  // closed by a press (a close picture) may have that button's release
  // still queued for its X window, and SDL drops events of windows it no
  // longer has. Without the release it would count the button as held and
  // drop the next press as no change: the user's next click would be lost.
  struct Held {
    SDL_Window* window;
    std::chrono::steady_clock::time_point since;
  };
  std::vector<Held> heldLeaving;
  std::vector<HWND> stacking;  // bottom to top, as last shown
  // Wake-ups. On X11, Wake writes to wakeFd and the UI thread waits in
  // poll on it beside the X connection (xFd), never in SDL's own wait,
  // which wakes by sending an X event to a window chosen when the wait
  // began: a window destroyed since makes that a BadWindow error. Elsewhere
  // (xFd -1) a wake-up is an SDL event of type wakeEvent.
  int wakeFd = -1;
  int xFd = -1;
  Uint32 wakeEvent = 0;
  // A window of ours went away or was clicked: give the X input focus back
  // to the active window if it is nowhere now.
  bool checkFocus = false;
  // On X11 the buttons' presses and releases are the X server's own
  // button events, passed on by SDL as window-manager events just before
  // SDL handles them, and not SDL's button events. SDL puts a button event
  // at its last pointer position, which is not where the press was when
  // the X server reported it through another window: between handling a
  // press and its release SDL grabs the pointer for the window with the
  // keyboard focus, and a click given meanwhile (the next one, on a busy
  // machine) comes through that window, SDL's move there pinned to its
  // edge, and the click landed on that edge. SDL also drops a press of a
  // button it takes for held. SDL's button events then only keep the
  // account of its made-up moves.
  bool buttonsFromX = false;
  // Where the last pointer event pushed put the pointer: a button event of
  // the X server elsewhere first moves it there, as the server did.
  bool pushedPlaceKnown = false;
  POINT pushedPlace{0, 0};
  // The buttons held as the X server told them with the last pointer move
  // or crossing, passed on just before SDL's own move: a button released
  // outside our windows sends us no release.
  bool pointerButtonsKnown = false;
  int pointerButtons = 0;
  // SDL makes pointer moves of its own at points where the pointer is not.
  // Leaving a window, it moves the pointer to the nearest point inside the
  // window left. While it grabs the pointer (see buttonsFromX) the X server
  // reports moves through the grabbing window, and SDL pins them to its
  // edge. A button event whose window is not SDL's pointer window
  // moves the pointer into it at the point it had in the other window: at
  // a press (before the press), and at a release, which the X server
  // reports through the window SDL grabbed the pointer for, the one with
  // the keyboard focus (not the one clicked, when that takes no focus).
  // Such a move comes while SDL handles the X event it is made of, passed
  // on just before as a window-manager event with the pointer's true
  // place, and takes that place.
  bool xPlaceKnown = false;
  X11PointerPlace xPlace;
  // The SDL button event made of that X event (a button event), if any.
  bool xButtonSeen = false;
  Uint32 xButtonWindow = 0;
  int xButtonX = 0;
  int xButtonY = 0;

  // Whether SDL made the move e of the X event in xPlace (see above).
  bool MoveMadeOfXEvent(const SDL_MouseMotionEvent& e) const {
    if (!xPlaceKnown) return false;
    SDL_Window* window = SDL_GetWindowFromID(e.windowID);
    if (!window || X11WindowOf(window) != xPlace.window) return false;
    if (!xPlace.button) {
      int w = 0;
      int h = 0;
      SDL_GetWindowSize(window, &w, &h);
      return e.x == std::clamp(xPlace.x, 0, std::max(w - 1, 0)) && e.y == std::clamp(xPlace.y, 0, std::max(h - 1, 0));
    }
    // Before the button event only a press's move can come; after it, the
    // release's, in another window at the button's own point.
    return !xButtonSeen || (e.windowID != xButtonWindow && e.x == xButtonX && e.y == xButtonY);
  }

  // The X server is gone: SDL is asked nothing more (its calls would wait
  // for replies that never come) while the program ends; its windows are
  // left as they are.
  bool Gone() const { return xFd >= 0 && X11ConnectionLost(); }
  std::map<HCURSOR, SDL_Cursor*> cursors;
  bool unshapedTraced = false;  // said once that regions show as bounding boxes

  // Applies s's shape (or its absence) to its X window. Elsewhere than on
  // X11 the window keeps its bounding box, which is said once.
  void ApplyShape(Shown& s) {
    if (ApplyX11WindowShape(s.window, s.shaped ? &s.shape : nullptr)) {
      s.shapedOn = X11WindowOf(s.window);
    } else if (s.shaped && !unshapedTraced) {
      KivTrace("window regions show as their bounding boxes on this display (no X11 SHAPE)\n");
      unshapedTraced = true;
    }
    // What the old shape covered is uncovered now, and the X server keeps
    // no pixels of a covered window: show every window again.
    for (auto& other : shown) other.second.dirty = true;
  }

  HWND HwndOf(Uint32 windowId) const {
    for (auto& s : shown) {
      if (SDL_GetWindowID(s.second.window) == windowId) return s.first;
    }
    return nullptr;
  }

  // Where the pointer is on the screen now. Over a window of ours that SDL
  // has it in, where that window's own pointer events put it: SDL refreshes
  // its global position only on raw input events, which a synthesized
  // pointer (XTest, as xdotool moves it) need not send. Anywhere else the X
  // server is asked: SDL's window may have gone from under a pointer that
  // has not moved since (a menu closed by its key or its click), and the
  // window beneath hears of the pointer only with its next move, while
  // SDL's global position may be older than both.
  bool PointerOnScreen(POINT* screen) const {
    int x = 0;
    int y = 0;
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
      const Uint32 id = SDL_GetWindowID(focus);
      if (HwndOf(id)) {
        SDL_GetMouseState(&x, &y);
        *screen = ScreenPoint(id, x, y);
        return true;
      }
    }
    if (xFd < 0 || !X11PointerOnScreen(&x, &y)) SDL_GetGlobalMouseState(&x, &y);
    screen->x = x;
    screen->y = y;
    return true;
  }

  POINT ScreenPoint(Uint32 windowId, int x, int y) const {
    POINT p;
    p.x = x;
    p.y = y;
    HWND h = HwndOf(windowId);
    auto it = shown.find(h);
    if (it != shown.end()) {
      p.x += it->second.rect.left;
      p.y += it->second.rect.top;
    } else if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
      // A window that went (a menu just closed), its SDL window kept until
      // the next flush: where SDL last had it.
      int left = 0;
      int top = 0;
      SDL_GetWindowPosition(window, &left, &top);
      p.x += left;
      p.y += top;
    }
    return p;
  }

  // A shown top-level window's SDL window following it (TopLevelChanged):
  // made and shown the first time (false when SDL makes none), then its
  // place, its look (title, icon, opacity, shape) and the screen's
  // stacking kept in step with the window system's.
  bool ShowNew(HWND top, const win::Window& w, const std::string& title);
  void FollowPlace(const win::Window& w, Shown& s);
  void FollowLook(const win::Window& w, Shown& s, const std::string& title);
  void KeepStacking();

  void Hide(HWND h) {
    auto it = shown.find(h);
    if (it == shown.end()) return;
    leaving.push_back(it->second.window);
    shown.erase(it);
  }

  // An SDL call that waits on the X server for the window's map or unmap
  // (showing, hiding, restoring, destroying it). On X, a connection lost
  // during it ends the call, and once lost no such call reaches SDL: its
  // wait would never end.
  void WaitingCall(void (*call)(SDL_Window*), SDL_Window* window) {
    if (xFd < 0) {
      call(window);
    } else {
      RunUnlessX11ConnectionLost(call, window);
    }
  }

  void DestroyLeaving(bool all = false) {
    // A release that never comes (the pointer left for another program)
    // keeps a window no longer than a few seconds.
    constexpr auto kMaxHeld = std::chrono::seconds(5);
    const auto now = std::chrono::steady_clock::now();
    const bool buttonDown = !all && SDL_GetMouseState(nullptr, nullptr) != 0;
    const size_t held = heldLeaving.size();
    heldLeaving.erase(std::remove_if(heldLeaving.begin(), heldLeaving.end(),
                                     [&](const Held& h) {
                                       if (buttonDown && now - h.since < kMaxHeld) return false;
                                       WaitingCall(SDL_DestroyWindow, h.window);
                                       return true;
                                     }),
                      heldLeaving.end());
    if (heldLeaving.size() != held) checkFocus = true;
    if (leaving.empty()) return;
    for (SDL_Window* window : leaving) {
      if (buttonDown) {
        WaitingCall(SDL_HideWindow, window);
        heldLeaving.push_back({window, now});
      } else {
        WaitingCall(SDL_DestroyWindow, window);
      }
    }
    leaving.clear();
    // Without a window manager SDL gave the X input focus to each window
    // it showed, to revert to nothing when that window goes; the keyboard
    // would reach no window of ours until the next one shows.
    checkFocus = true;
  }

  // Gives the X input focus to the active window's SDL window when no
  // window has it, as a window manager would on a desktop (where it rarely
  // is nowhere): the window system routes keys to its own focus window,
  // which is there (the owner of a pop-up that closed), and the screen must
  // deliver them. A focus that another program holds is left alone.
  void RestoreFocus() {
    if (!checkFocus) return;
    checkFocus = false;
    if (xFd < 0 || !X11InputFocusIsNowhere()) return;
    HWND active = ::GetActiveWindow();
    auto it = shown.find(active);
    if (it == shown.end() || it->second.iconified) return;
    SDL_SetWindowInputFocus(it->second.window);
  }

  void Present(HWND h, Shown& s) {
    win::Window* w = win::Get(h);
    if (!w || !w->store) return;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    if (!target) return;
    // The first surface comes with a new X window, without the shape.
    if (s.shaped && s.shapedOn != 0 && X11WindowOf(s.window) != s.shapedOn) ApplyShape(s);
    gdi::Surface& store = *w->store;
    int width = std::min(target->w, store.Width());
    int height = std::min(target->h, store.Height());
    if (width > 0 && height > 0) {
      SDL_LockSurface(target);
      SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, store.Pixels(), store.Stride(), target->format->format,
                        target->pixels, target->pitch);
      SDL_UnlockSurface(target);
    }
    SDL_UpdateWindowSurface(s.window);
    s.dirty = false;
  }

  // A button event of the X server, where and when the server had it.
  void PushX11Button(const X11Button& b) {
    const POINT at{b.rootX, b.rootY};
    if (!pushedPlaceKnown || pushedPlace.x != at.x || pushedPlace.y != at.y) {
      win::InputEvent move;
      move.kind = win::InputEvent::kMouseMove;
      move.screen = at;
      win::PushInput(move);
      pushedPlaceKnown = true;
      pushedPlace = at;
    }
    // A click on a window of ours brings back a keyboard that went nowhere;
    // no window manager does it on a bare X server.
    if (b.press) checkFocus = true;
    win::InputEvent in;
    in.kind = b.press ? win::InputEvent::kButtonDown : win::InputEvent::kButtonUp;
    in.screen = at;
    in.button = b.button;
    in.timed = true;
    in.timeMs = b.timeMs;
    win::PushInput(in);
  }

  void Translate(const SDL_Event& e) {
    win::InputEvent in;
    switch (e.type) {
      case SDL_MOUSEMOTION:
        in.kind = win::InputEvent::kMouseMove;
        if (MoveMadeOfXEvent(e.motion)) {
          in.screen.x = xPlace.rootX;
          in.screen.y = xPlace.rootY;
        } else {
          in.screen = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
        }
        xPlaceKnown = false;
        pushedPlaceKnown = true;
        pushedPlace = in.screen;
        in.buttonsKnown = pointerButtonsKnown;
        in.buttons = pointerButtons;
        pointerButtonsKnown = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (xPlaceKnown && xPlace.button) {
          xButtonSeen = true;
          xButtonWindow = e.button.windowID;
          xButtonX = e.button.x;
          xButtonY = e.button.y;
        }
        if (buttonsFromX) return;
        // A click on a window of ours brings back a keyboard that went
        // nowhere; no window manager does it on a bare X server.
        if (e.type == SDL_MOUSEBUTTONDOWN) checkFocus = true;
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? win::InputEvent::kButtonDown : win::InputEvent::kButtonUp;
        in.screen = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
        in.button = e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 0;
        break;
      case SDL_SYSWMEVENT: {
        X11Button button;
        if (buttonsFromX && X11ButtonOf(e.syswm.msg, &button)) PushX11Button(button);
        // The move SDL makes of it follows.
        if (X11PointerButtons(e.syswm.msg, &pointerButtons)) pointerButtonsKnown = true;
        xPlaceKnown = X11PointerEventPlace(e.syswm.msg, &xPlace);
        xButtonSeen = false;
        return;
      }
      case SDL_MOUSEWHEEL:
        in.kind = win::InputEvent::kWheel;
        ::GetCursorPos(&in.screen);
        in.wheelDelta = e.wheel.y * WHEEL_DELTA * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        in.kind = e.type == SDL_KEYDOWN ? win::InputEvent::kKeyDown : win::InputEvent::kKeyUp;
        in.vk = VirtualKeyOf(e.key.keysym.sym);
        if (!in.vk) return;
        break;
      case SDL_TEXTINPUT: {
        std::string gbk = Utf8ToGbk(e.text.text);
        if (gbk.empty()) return;
        // A plain key types one ASCII byte; anything else was committed by an
        // input method.
        bool plain = gbk.size() == 1 && static_cast<unsigned char>(gbk[0]) < 0x80;
        in.kind = plain ? win::InputEvent::kText : win::InputEvent::kImeResult;
        in.text = gbk;
        break;
      }
      case SDL_WINDOWEVENT: {
        HWND h = HwndOf(e.window.windowID);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          auto it = shown.find(h);
          if (it != shown.end()) it->second.dirty = true;
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE && h) {
          ::PostMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && h) {
          // The desktop brought an iconified window back (its task bar
          // entry, say): the window hears it as the restore command, as
          // from its own system menu. One that we restored ourselves is
          // already shown again and hears nothing.
          if (::IsIconic(h)) ::PostMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && h) {
          if (!::IsIconic(h) && ::IsWindowVisible(h)) ::PostMessage(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          // The pointer went off this window. Onto the bare screen no motion
          // follows: a move to where it is lets the window it left hear so.
          POINT at{0, 0};
          PointerOnScreen(&at);
          if (!::WindowFromPoint(at)) {
            in.kind = win::InputEvent::kMouseMove;
            in.screen = at;
            pushedPlaceKnown = true;
            pushedPlace = at;
            win::PushInput(in);
          }
        }
        return;
      }
      default: return;
    }
    win::PushInput(in);
  }
};

std::unique_ptr<SdlDisplay> SdlDisplay::Open() {
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  // TERM and INT are the program's (TerminateRequests), not a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Frames go to the X server as images (XShm), not through an OpenGL
  // texture: the windows are drawn by cairo in memory anyway, and the GL
  // path would start a software renderer's threads (and its data races)
  // in every process that shows a window on a screen without a GPU.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  AskForNoSessionBusWhereThereIsNone();
  SdlOwnedAllocations sdlOwned;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return nullptr;
  std::unique_ptr<SdlDisplay> display(new SdlDisplay());
  Impl& impl = *display->impl_;
  impl.uiThread = std::this_thread::get_id();
  impl.wakeEvent = SDL_RegisterEvents(1);
  // X's own events too, for the time of each button press.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // SDL's X connection is reached through a window of it: a hidden one,
  // made for that and let go.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    if (SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS)) {
      impl.xFd = WatchX11Connection(probe, QuitOnLostConnection);
      SDL_DestroyWindow(probe);
    }
    if (impl.xFd >= 0) {
      impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
      if (impl.wakeFd < 0) impl.xFd = -1;
    }
    impl.buttonsFromX = impl.xFd >= 0;
  }
  SDL_StartTextInput();
  display->WorkArea();  // the first look, for threads that ask before the UI does
  return display;
}

SdlDisplay::SdlDisplay() : impl_(std::make_unique<Impl>()) {}

SdlDisplay::~SdlDisplay() {
  for (auto& s : impl_->shown) impl_->WaitingCall(SDL_DestroyWindow, s.second.window);
  impl_->DestroyLeaving(true);
  // With the connection lost (before or on the way) SDL is left as it is:
  // quitting would destroy the windows it still has, each waiting for an
  // unmap that cannot come.
  if (!impl_->Gone()) {
    for (auto& c : impl_->cursors) SDL_FreeCursor(c.second);
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

CSize SdlDisplay::ScreenSize() const {
  MutexLock lock(impl_->screenMutex);
  if (impl_->OnUiThread() && !impl_->Gone()) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) == 0) impl_->screen = CSize(r.w, r.h);
  }
  return impl_->screen;
}

CRect SdlDisplay::WorkArea() const {
  if (impl_->OnUiThread() && !impl_->Gone()) {
    SDL_Rect r;
    CRect work;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
      work = CRect(r.x, r.y, r.x + r.w, r.y + r.h);
    } else {
      const CSize screen = ScreenSize();  // takes the lock itself
      work = CRect(0, 0, screen.cx, screen.cy);
    }
    MutexLock lock(impl_->screenMutex);
    impl_->work = work;
    return work;
  }
  MutexLock lock(impl_->screenMutex);
  return impl_->work;
}

void SdlDisplay::TopLevelChanged(HWND top) {
  if (impl_->Gone()) return;
  SdlOwnedAllocations sdlOwned;
  win::Window* w = win::Get(top);
  // A minimised window keeps its SDL window, iconified, so that the desktop
  // can bring it back; a hidden or destroyed one loses it.
  if (!w || w->destroying || !w->Visible() || w->rect.IsRectEmpty()) {
    impl_->Hide(top);
    return;
  }
  const std::string title = GbkToUtf8(w->text);
  auto& s = impl_->shown[top];
  if (!s.window && !impl_->ShowNew(top, *w, title)) return;
  impl_->FollowPlace(*w, s);
  if (impl_->Gone()) return;  // lost while showing or restoring it
  impl_->FollowLook(*w, s, title);
  impl_->KeepStacking();
}

bool SdlDisplay::Impl::ShowNew(HWND top, const win::Window& w, const std::string& title) {
  Shown& s = shown[top];
  Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  if (w.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  s.topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
  if (w.exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
  s.window = SDL_CreateWindow(title.c_str(), w.rect.left, w.rect.top, w.rect.Width(), w.rect.Height(), flags);
  if (!s.window) {
    shown.erase(top);
    return false;
  }
  s.rect = w.rect;
  s.title = title;
  const bool quiet = ShownWithoutActivation(&w);
  if (quiet) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
  WaitingCall(SDL_ShowWindow, s.window);
  if (quiet) SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
  s.dirty = true;
  return true;
}

void SdlDisplay::Impl::FollowPlace(const win::Window& w, Shown& s) {
  // Top-most set after creation (SetWindowPos with HWND_TOPMOST) or taken
  // back reaches the screen too.
  const bool topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
  if (topmost != s.topmost) {
    SDL_SetWindowAlwaysOnTop(s.window, topmost ? SDL_TRUE : SDL_FALSE);
    s.topmost = topmost;
  }
  const bool minimized = w.minimized;
  if (minimized != s.iconified) {
    if (minimized) {
      SDL_MinimizeWindow(s.window);
    } else {
      WaitingCall(SDL_RestoreWindow, s.window);
      s.dirty = true;
    }
    s.iconified = minimized;
  }
  if (w.rect.TopLeft() != s.rect.TopLeft()) {
    SDL_SetWindowPosition(s.window, w.rect.left, w.rect.top);
    // What comes onto the screen has no pixels there yet (a window moved
    // in from off the screen): presented at the next flush, not at the
    // server's exposure later.
    s.dirty = true;
  }
  if (w.rect.Size() != s.rect.Size()) {
    SDL_SetWindowSize(s.window, w.rect.Width(), w.rect.Height());
    s.dirty = true;
  }
  s.rect = w.rect;
}

void SdlDisplay::Impl::FollowLook(const win::Window& w, Shown& s, const std::string& title) {
  if (title != s.title) {
    SDL_SetWindowTitle(s.window, title.c_str());
    s.title = title;
  }
  HICON icon = w.bigIcon ? w.bigIcon : w.smallIcon;
  if (icon != s.icon) {
    ShowSdlWindowIcon(s.window, icon);
    s.icon = icon;
  }
  const BYTE alpha = (w.layeredFlags & LWA_ALPHA) ? w.alpha : 255;
  if (alpha != s.alpha) {
    SDL_SetWindowOpacity(s.window, alpha / 255.0f);  // fails quietly without a compositor
    s.alpha = alpha;
  }
  // The window's region as its shape on the screen.
  const std::vector<RECT> rects = w.hasRegion ? w.region.Rects() : std::vector<RECT>();
  const auto sameRect = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  if (w.hasRegion != s.shaped || !std::equal(rects.begin(), rects.end(), s.shape.begin(), s.shape.end(), sameRect)) {
    s.shaped = w.hasRegion;
    s.shape = rects;
    ApplyShape(s);
  }
}

void SdlDisplay::Impl::KeepStacking() {
  std::vector<HWND> now;
  for (win::Window* t : win::TopLevels()) {
    if (shown.count(t->hwnd) && !ShownWithoutActivation(t) && !t->minimized) now.push_back(t->hwnd);
  }
  if (now == stacking) return;
  for (HWND h : now) SDL_RaiseWindow(shown[h].window);
  stacking = now;
  // Top-most windows stay above what was just raised, also where no
  // window manager keeps them there (a bare X server): the quiet ones
  // (tray icons, alert pop-ups) are raised without taking the focus.
  for (win::Window* t : win::TopLevels()) {
    auto it = shown.find(t->hwnd);
    if (it != shown.end() && (t->exStyle & WS_EX_TOPMOST) && !t->minimized) {
      RaiseX11WindowQuietly(it->second.window);
    }
  }
}

void SdlDisplay::ContentChanged(HWND top, const RECT&) {
  auto it = impl_->shown.find(top);
  if (it != impl_->shown.end()) it->second.dirty = true;
}

void SdlDisplay::Flush() {
  if (impl_->Gone()) return;
  SdlOwnedAllocations sdlOwned;
  for (auto& s : impl_->shown) {
    if (s.second.dirty && !s.second.iconified) impl_->Present(s.first, s.second);
  }
  impl_->DestroyLeaving();
  impl_->RestoreFocus();
}

void SdlDisplay::WaitForEvents(int timeoutMs) {
  if (impl_->wakeFd >= 0) {
    // What SDL and Xlib hold already is taken first: poll sees only what
    // is still unread on the connection.
    PollEvents();
    if (!impl_->Gone() && X11EventsWaiting()) {
      PollEvents();
      return;
    }
    pollfd fds[2];
    fds[0].fd = impl_->wakeFd;
    fds[0].events = POLLIN;
    fds[0].revents = 0;
    fds[1].fd = impl_->xFd;
    fds[1].events = POLLIN;
    fds[1].revents = 0;
    // A lost connection is waited on no more; the quit is on its way.
    const nfds_t count = impl_->Gone() ? 1 : 2;
    ::poll(fds, count, timeoutMs < 0 ? -1 : timeoutMs);
    uint64_t wakes = 0;
    while (::read(impl_->wakeFd, &wakes, sizeof wakes) > 0) {
    }
    PollEvents();
    return;
  }
  SDL_Event e;
  int got;
  {
    SdlOwnedAllocations sdlOwned;
    got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
  }
  if (got && e.type != impl_->wakeEvent) impl_->Translate(e);
  PollEvents();
}

void SdlDisplay::PollEvents() {
  if (impl_->Gone()) return;
  SDL_Event e;
  for (;;) {
    {
      SdlOwnedAllocations sdlOwned;
      if (!SDL_PollEvent(&e)) break;
    }
    if (e.type != impl_->wakeEvent) impl_->Translate(e);
  }
}

void SdlDisplay::Wake() {
  if (impl_->wakeFd >= 0) {
    const uint64_t one = 1;
    // A full counter (never, in practice) still wakes the waiter.
    [[maybe_unused]] const ssize_t written = ::write(impl_->wakeFd, &one, sizeof one);
    return;
  }
  SDL_Event e;
  std::memset(&e, 0, sizeof(e));
  e.type = impl_->wakeEvent;
  SDL_PushEvent(&e);
}

void SdlDisplay::SetCursorShape(HCURSOR cursor) {
  if (impl_->Gone()) return;
  SdlOwnedAllocations sdlOwned;
  const win::CursorInfo* info = win::CursorInfoOf(cursor);
  if (!info) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  SDL_ShowCursor(SDL_ENABLE);
  SDL_Cursor*& c = impl_->cursors[cursor];
  if (!c) {
    if (info->image) {
      gdi::Surface& img = *info->image;
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.Pixels(), img.Width(), img.Height(), 32, img.Stride(),
                                                          SDL_PIXELFORMAT_ARGB8888);
      if (s) {
        c = SDL_CreateColorCursor(s, info->hotSpot.x, info->hotSpot.y);
        SDL_FreeSurface(s);
      }
    } else {
      c = SDL_CreateSystemCursor(SystemCursorOf(info->systemId));
    }
  }
  if (c) SDL_SetCursor(c);
}

void SdlDisplay::WarpPointer(POINT screen) {
  if (!impl_->Gone()) SDL_WarpMouseGlobal(screen.x, screen.y);
}

bool SdlDisplay::PointerPosition(POINT* screen) const {
  // Elsewhere than on the UI thread the last position input reported does.
  if (impl_->Gone() || !impl_->OnUiThread()) return false;
  // X11 tells where the pointer is anywhere on the screen; other drivers
  // answer for the focused window only, which is no screen position.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  return impl_->PointerOnScreen(screen);
}

bool SdlDisplay::DockInSystemTray(HWND top) {
  if (impl_->Gone()) return false;
  auto it = impl_->shown.find(top);
  if (it == impl_->shown.end()) return false;
  SdlOwnedAllocations sdlOwned;
  return DockX11WindowInSystemTray(it->second.window);
}

SDL_Window* SdlDisplay::WindowOf(HWND top) const {
  auto it = impl_->shown.find(top);
  return it == impl_->shown.end() ? nullptr : it->second.window;
}

bool UseBestDisplay() {
  const char* choice = std::getenv("KIV_DISPLAY");
  bool wantScreen =
      (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) && !(choice && std::strcmp(choice, "headless") == 0);
  if (wantScreen) {
    if (auto sdl = SdlDisplay::Open()) {
      SetDisplay(std::move(sdl));
      return true;
    }
  }
  SetDisplay(nullptr);
  return false;
}

}  // namespace kiv
