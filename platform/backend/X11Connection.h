// The SDL display's X connection, where the display talks to Xlib itself
// (kept apart, and out of the unity batches, as X11Shape.cpp is: Xlib's
// headers define macros such as None, Bool and Status).
//
// - Errors: an X protocol error (a request naming a window that was just
//   destroyed, say) is traced and the program goes on; Xlib's own handler
//   would end the process. A lost connection (the X server gone) is traced
//   once and reported to the handler given to WatchX11Connection, which ends
//   the program through its ordinary exit; Xlib's own handler would end the
//   process at once.
// - Waiting: the connection's descriptor, to wait on beside a wake-up
//   descriptor of our own, so that no wake-up has to travel as an X event
//   to some window (which may be gone by the time the server reads it).
// - Focus: whether the X input focus is nowhere (no window manager gives it
//   back when the window holding it goes), and giving it to a window.
//
// UI thread only, as the display, except where said.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace kiv {

// Finds SDL's X connection through one of its windows and installs the error
// handlers (process-wide, as Xlib's handlers are). onLost runs once, on the
// thread whose Xlib call found the connection gone. Returns the connection's
// file descriptor, or -1 when the window is no X11 window.
int WatchX11Connection(SDL_Window* window, void (*onLost)());

// Whether the connection was found gone (any thread).
bool X11ConnectionLost();

// Runs an SDL call on a window that may wait on the X server for an event
// (showing a window waits for its map, hiding or destroying it for its
// unmap) so that a connection found lost meanwhile ends the call there
// rather than leaving Xlib's wait to go round for ever. False when the
// connection is lost (before or during the call): what the call left
// undone stays so, and nothing of the display may touch SDL again.
bool RunUnlessX11ConnectionLost(void (*call)(SDL_Window*), SDL_Window* window);

// Whether Xlib holds events that SDL has not taken yet, after sending what
// waits to be sent and reading what the server has sent so far (no wait).
bool X11EventsWaiting();

// Whether no window has the X input focus (it reverted to nothing when the
// window holding it went away). False when it cannot be told.
bool X11InputFocusIsNowhere();

// A press or release of the left, middle or right button that SDL passed
// on as a window-manager event (SDL_SYSWMEVENT), as the X server gave it:
// the button (0 left, 1 right, 2 middle), where the pointer was on the
// screen and the server's time. False for any other event (the wheel's
// button events among them).
struct X11Button {
  bool press = false;  // else a release
  int button = 0;
  int rootX = 0;
  int rootY = 0;
  uint32_t timeMs = 0;
};
bool X11ButtonOf(const SDL_SysWMmsg* message, X11Button* button);

// The pointer buttons held (bit 0 left, 1 right, 2 middle) as the X server
// gave them with a pointer move or a crossing that SDL passed on as a
// window-manager event; false for any other event.
bool X11PointerButtons(const SDL_SysWMmsg* message, int* buttons);

// Where the X server put the pointer with a crossing (enter or leave), a
// move of its own (not XInput2's) or a button press or release (not the
// wheel's) that SDL passed on as a window-manager event: the event's
// window, the point in it and on the screen. SDL's pointer moves made of
// such an event may say another point (see SdlDisplay.cpp).
struct X11PointerPlace {
  unsigned long window = 0;
  bool button = false;  // else a crossing or a move
  int x = 0;            // in the event's window
  int y = 0;
  int rootX = 0;  // on the screen
  int rootY = 0;
};
// False for any other event.
bool X11PointerEventPlace(const SDL_SysWMmsg* message, X11PointerPlace* place);

// Where the X server has the pointer on the screen now, whatever window it
// is over (one of ours, one that just went, another program's, none); a
// round trip to the server. False when it cannot be told (no connection,
// the pointer on another screen of the display).
bool X11PointerOnScreen(int* x, int* y);

// The X errors traced so far (tests and traces).
int X11ErrorsSeen();

}  // namespace kiv
