/*
 * Keeps the process-wide display behind a mutex and makes a headless one when none is set.
 * HeadlessDisplay scripts input by pushing InputEvents to the window system's queue. It keeps a
 * bitmask of held buttons so that each move reports them. Pictures are built by calling
 * ComposeTopLevel for each shown top-level window, from the bottom up.
 */
#include "platform/backend/HeadlessDisplay.h"

#include "platform/backend/Composition.h"
#include "platform/gdi/Surface.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {

namespace {

Mutex g_displayMutex;
std::shared_ptr<Display> g_display KIV_GUARDED_BY(g_displayMutex);

void Push(win::InputEvent::Kind kind, POINT screen, int button = 0) {
  win::InputEvent e;
  e.kind = kind;
  e.screen = screen;
  e.button = button;
  win::PushInput(e);
}

}  // namespace

Display& CurrentDisplay() {
  MutexLock lock(g_displayMutex);
  // The first ask with no display set makes a headless one.
  if (!g_display) g_display = std::make_shared<HeadlessDisplay>();
  return *g_display;
}

void SetDisplay(std::unique_ptr<Display> display) {
  // Because `old` is declared before the lock, the previous display is destroyed after the mutex
  // is released.
  std::shared_ptr<Display> old;
  MutexLock lock(g_displayMutex);
  old = std::move(g_display);
  // A null display puts back a default headless one.
  g_display = display ? std::shared_ptr<Display>(std::move(display)) : std::make_shared<HeadlessDisplay>();
}

HeadlessDisplay* Headless() { return dynamic_cast<HeadlessDisplay*>(&CurrentDisplay()); }

HeadlessDisplay::HeadlessDisplay(CSize screen, int taskBarHeight) : screen_(screen), taskBarHeight_(taskBarHeight) {}

CRect HeadlessDisplay::WorkArea() const {
  // The height is clamped at 0. With the defaults, the work area is 768 - 40 = 728 high.
  return CRect(0, 0, screen_.cx, std::max<LONG>(screen_.cy - taskBarHeight_, 0));
}

void HeadlessDisplay::MoveMouse(POINT screen) {
  win::InputEvent e;
  e.kind = win::InputEvent::kMouseMove;
  e.screen = screen;
  e.buttonsKnown = true;
  // Each move carries the held-button mask, so a release done elsewhere shows at the next move.
  e.buttons = buttons_.load();
  win::PushInput(e);
}

void HeadlessDisplay::PressButton(POINT screen, int button) {
  // One bit per button: left sets 1, right 2 and middle 4.
  buttons_ |= 1 << button;
  Push(win::InputEvent::kButtonDown, screen, button);
}

void HeadlessDisplay::ReleaseButton(POINT screen, int button) {
  buttons_ &= ~(1 << button);
  Push(win::InputEvent::kButtonUp, screen, button);
}

// Only the mask changes and no event is queued.
void HeadlessDisplay::ReleaseButtonElsewhere(int button) { buttons_ &= ~(1 << button); }

void HeadlessDisplay::Click(POINT screen, int button) {
  MoveMouse(screen);
  PressButton(screen, button);
  ReleaseButton(screen, button);
}

void HeadlessDisplay::Drag(POINT from, POINT to, int steps) {
  MoveMouse(from);
  PressButton(from);
  // At least one step is taken. From x 0 to 10 in 4 steps, integer division gives 2, 5, 7 and 10,
  // so the last move lands exactly on `to`.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i) {
    POINT p;
    p.x = from.x + (to.x - from.x) * i / steps;
    p.y = from.y + (to.y - from.y) * i / steps;
    MoveMouse(p);
  }
  ReleaseButton(to);
}

void HeadlessDisplay::Wheel(POINT screen, int delta) {
  win::InputEvent e;
  e.kind = win::InputEvent::kWheel;
  e.screen = screen;
  e.wheelDelta = delta;
  win::PushInput(e);
}

void HeadlessDisplay::KeyDown(UINT vk) {
  win::InputEvent e;
  e.kind = win::InputEvent::kKeyDown;
  e.vk = vk;
  win::PushInput(e);
}

void HeadlessDisplay::KeyUp(UINT vk) {
  win::InputEvent e;
  e.kind = win::InputEvent::kKeyUp;
  e.vk = vk;
  win::PushInput(e);
}

void HeadlessDisplay::PressKey(UINT vk) {
  KeyDown(vk);
  KeyUp(vk);
}

void HeadlessDisplay::TypeText(const std::string& gbk) {
  win::InputEvent e;
  e.kind = win::InputEvent::kText;
  e.text = gbk;
  win::PushInput(e);
}

void HeadlessDisplay::CommitImeText(const std::string& gbk) {
  win::InputEvent e;
  e.kind = win::InputEvent::kImeResult;
  e.text = gbk;
  win::PushInput(e);
}

std::unique_ptr<gdi::Surface> HeadlessDisplay::ComposeScreen() const {
  auto screen = std::make_unique<gdi::Surface>(screen_.cx, screen_.cy, kDesktopColor);
  const CRect work = WorkArea();
  // The task bar strip is painted only when the work area stops above the screen's bottom.
  if (work.bottom < screen_.cy)
    screen->CopyFrom(gdi::Surface(screen_.cx, screen_.cy - work.bottom, kTaskBarColor), 0, work.bottom);
  for (win::Window* top : win::TopLevels()) {
    if (win::IsShownOnScreen(top)) ComposeTopLevel(*screen, top, top->rect.TopLeft());
  }
  return screen;
}

// One pixel composed as the whole screen would be, on a surface of that one
// pixel: tests read many pixels one at a time, and composing every window
// for each of them cost most of their time.
COLORREF HeadlessDisplay::ScreenPixel(int x, int y) const {
  // A point off the screen gives CLR_INVALID.
  if (x < 0 || y < 0 || x >= screen_.cx || y >= screen_.cy) return CLR_INVALID;
  // The background is the task bar colour when y lies below the work area.
  gdi::Surface pixel(1, 1, y >= WorkArea().bottom ? kTaskBarColor : kDesktopColor);
  for (win::Window* top : win::TopLevels()) {
    // Each window is shifted by -x and -y so the asked pixel falls at (0, 0); the overlap clipping
    // then limits the paint to that one pixel.
    if (win::IsShownOnScreen(top)) ComposeTopLevel(pixel, top, CPoint(top->rect.left - x, top->rect.top - y));
  }
  return pixel.PixelAt(0, 0);
}

bool HeadlessDisplay::SaveScreenPng(const std::string& utf8Path) const { return ComposeScreen()->WritePng(utf8Path); }

bool HeadlessDisplay::SaveWindowPng(HWND hwnd, const std::string& utf8Path) const {
  win::Window* w = win::Get(hwnd);
  if (!w) return false;
  // Child windows have no store of their own and are read from their root's store.
  win::Window* root = w->Root();
  if (!root->store) return false;
  CPoint origin = win::ClientOriginInRoot(w);
  gdi::Surface image(w->rect.Width(), w->rect.Height());
  // The window's part of the store, shifted to the image's origin.
  image.CopyFrom(*root->store, -origin.x, -origin.y);
  return image.WritePng(utf8Path);
}

}  // namespace kiv
