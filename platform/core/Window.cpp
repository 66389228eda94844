// The window tree: creation and destruction, parents, owners and z-order,
// showing, moving and sizing with their messages, activation, text, styles
// and properties.
#include <algorithm>

#include "platform/core/Display.h"
#include "platform/core/SystemMenuHooks.h"
#include "platform/core/WindowSystem.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/Surface.h"
#include "platform/post/CrossThreadSend.h"

namespace kiv {
namespace win {

// Keeps the window tree as Window records: top-level windows sit in the TopLevels() list and
// children in their parent's children vector, each ordered bottom to top, with WS_EX_TOPMOST
// top-level windows kept at the top end of the list. A top-level rect is in screen coordinates, a
// child rect is in its parent's client coordinates, and the client area is the whole rect. The
// Win32-style functions look records up by HWND through Get, change them, and send messages
// through CallProc. Any handler may destroy the window, so the code checks Get(hwnd) again after a
// send before touching the record. Visibility and geometry changes take a Footprint first so
// RepaintUncovered can repaint what was bared, and changes to a top-level window are reported to
// the current display and to an optional watcher.
Window::~Window() = default;

// One UiState for the whole process, built on first use, holds the active, focus and capture
// handles read and written below; ResetForTesting replaces it with a fresh one.
UiState& Ui() {
  static UiState state;
  return state;
}

// Adds up the child rects on the way to the root, leaving out the root's own rect. For example, a
// child at (10,5) in a child at (20,30) of a top-level window gives (30,35).
CPoint ClientOriginInRoot(Window* w) {
  CPoint p(0, 0);
  while (w->IsChild()) {
    p.Offset(w->rect.left, w->rect.top);
    w = w->parent;
  }
  return p;
}

// Adds the root's screen position to the offset within the root: with the root at (100,200), the
// example above gives (130,235).
CPoint ClientOriginOnScreen(Window* w) {
  Window* root = w->Root();
  return ClientOriginInRoot(w) + root->rect.TopLeft();
}

// Needs every window up the parent chain to be WS_VISIBLE, not minimized and not being destroyed;
// the walk stops at the root, so a top-level window's owner does not count.
bool IsShownOnScreen(Window* w) {
  for (; w; w = w->IsChild() ? w->parent : nullptr) {
    if (!w->Visible() || w->minimized || w->destroying) return false;
  }
  return true;
}

namespace {

// An optional extra listener for top-level changes, set by SetTopLevelWatcher; null means only the
// display is told.
void (*g_topLevelWatcher)(HWND top) = nullptr;

// The display mirrors the top-level windows; the watcher only hears of it.
void TopLevelChanged(HWND top) {
  CurrentDisplay().TopLevelChanged(top);
  if (g_topLevelWatcher) g_topLevelWatcher(top);
}

// Children are not reported; only a change to a top-level window reaches the display and the
// watcher.
void NotifyDisplay(Window* w) {
  if (!w->IsChild()) TopLevelChanged(w->hwnd);
}

// The z-ordered list w lives in: its parent's children, or TopLevels() for a window that is not a
// child.
std::vector<Window*>& Siblings(Window* w) { return w->IsChild() ? w->parent->children : TopLevels(); }

bool IsTopmost(Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; }

// Index where a top-level window of w's band goes to be the top of it.
size_t TopOfBand(std::vector<Window*>& list, Window* w) {
  // A topmost window goes at the very end. Any other window goes just below the first topmost one:
  // in [A, B, T1, T2] with T1 and T2 topmost, this returns 2. It expects w not to be in the list
  // yet.
  if (IsTopmost(w)) return list.size();
  size_t i = 0;
  while (i < list.size() && !IsTopmost(list[i])) ++i;
  return i;
}

// Drops every entry equal to w; it does nothing if w is absent.
void Remove(std::vector<Window*>& list, Window* w) { list.erase(std::remove(list.begin(), list.end(), w), list.end()); }

// Removing first keeps w in the list once. A child goes to the end of its siblings, and a
// top-level window goes to the top of its band.
void PlaceOnTop(Window* w) {
  auto& list = Siblings(w);
  Remove(list, w);
  if (w->IsChild()) {
    list.push_back(w);
  } else {
    list.insert(list.begin() + static_cast<long>(TopOfBand(list, w)), w);
  }
}

// Follows the owner chain, so an owner's owner counts too; w is not counted as owned by itself.
bool IsOwnedBy(Window* w, Window* owner) {
  for (Window* o = w->owner; o; o = o->owner) {
    if (o == owner) return true;
  }
  return false;
}

// HWND_TOPMOST and HWND_NOTOPMOST only flip the band flag of a top-level window and raise it; on a
// child they do nothing.
void Restack(Window* w, HWND after) {
  auto& list = Siblings(w);
  if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (w->IsChild()) return;
    if (after == HWND_TOPMOST) {
      w->exStyle |= WS_EX_TOPMOST;
    } else {
      w->exStyle &= ~WS_EX_TOPMOST;
    }
    RaiseTopLevel(w);
    return;
  }
  if (after == HWND_TOP) {
    if (w->IsChild()) {
      PlaceOnTop(w);
    } else {
      RaiseTopLevel(w);
    }
    return;
  }
  // For HWND_BOTTOM and for a sibling handle, w is removed and put back at the new place.
  Remove(list, w);
  if (after == HWND_BOTTOM) {
    list.insert(list.begin(), w);
    return;
  }
  // "After" in Windows' top-to-bottom order: just beneath that window.
  auto it = std::find_if(list.begin(), list.end(), [&](Window* s) { return s->hwnd == after; });
  // Inserting at the found sibling's position puts w before it in the bottom-to-top list, just
  // beneath it on screen. An unknown handle puts w at the end, the top.
  list.insert(it == list.end() ? list.end() : it, w);
}

// Takes capture and focus away when either is held by w or by a window in its tree.
void ReleaseInputFrom(Window* w) {
  UiState& ui = Ui();
  auto inside = [&](HWND h) { return h && (h == w->hwnd || ::IsChild(w->hwnd, h)); };
  if (inside(ui.capture)) ::ReleaseCapture();
  if (inside(ui.focus)) {
    HWND old = ui.focus;
    // The focus is cleared before WM_KILLFOCUS is sent, so a handler that asks for the focus does
    // not see w as still holding it.
    ui.focus = nullptr;
    if (Window* o = Get(old)) CallProc(o, WM_KILLFOCUS, 0, 0);
    // A hidden child hands the focus to its parent, as a dialog expects.
    if (w->IsChild() && !w->destroying && IsShownOnScreen(w->parent)) ::SetFocus(w->parent->hwnd);
  }
}

// The next top-level window to activate when w goes away or hides. A
// window that never takes activation (WS_EX_NOACTIVATE: a tray icon, a
// notice shown over the others) is passed over however high it stands, as
// its owner would be: the active window gets the keyboard, on the X11
// screen the input focus too, and the pointer's grab while a button is
// held goes where the input focus is.
Window* NextToActivate(Window* w) {
  // The candidate must not be w, must be shown on screen, must not be dying and must take
  // activation. The owner is tried first and need not be enabled. The others are scanned from the
  // top of the list down and must be enabled.
  auto takes = [w](Window* t) {
    return t != w && IsShownOnScreen(t) && !t->destroying && (t->exStyle & WS_EX_NOACTIVATE) == 0;
  };
  if (w->owner && takes(w->owner)) return w->owner;
  auto& list = TopLevels();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (takes(*it) && (*it)->Enabled()) return *it;
  }
  return nullptr;
}

// A request for the state the window is already in does nothing, so no repaint and no display
// notice happen.
void SetVisible(Window* w, bool visible) {
  if (visible == w->Visible()) return;
  if (visible) {
    w->style |= WS_VISIBLE;
    // A top-level window needs its store before it can be painted; it is also set up again on
    // resize in SetWindowPos.
    if (!w->IsChild()) EnsureStore(w);
    InvalidateTree(w, true);
  } else {
    // The footprint is taken while the window is still visible, so RepaintUncovered knows the area
    // it covered.
    Footprint before = TakeFootprint(w);
    w->style &= ~WS_VISIBLE;
    RepaintUncovered(w, before);
    ReleaseInputFrom(w);
    // Hiding the active top-level window deactivates it and hands activation to NextToActivate's
    // choice, if there is one.
    if (!w->IsChild() && Ui().active == w->hwnd) {
      Ui().active = nullptr;
      CallProc(w, WM_ACTIVATE, WA_INACTIVE, 0);
      if (Window* next = NextToActivate(w)) ActivateTopLevel(next, WA_ACTIVE);
    }
  }
  NotifyDisplay(w);
}

// Stops every callback bound to w or to one of its children; DestroyWindow
// does it before any of them hears WM_DESTROY, so that no callback runs
// against a window that is coming apart, nor later against its object.
void RevokeTreeLiveness(Window* w) {
  w->RevokeLiveness();
  for (Window* c : w->children) RevokeTreeLiveness(c);
}

// Destroys w and its tree. WM_DESTROY goes to a parent before its children and WM_NCDESTROY after
// them. The record is then unlinked and unregistered, and the CWnd is detached last.
void DestroyTree(Window* w) {
  HWND hwnd = w->hwnd;
  w->destroying = true;
  w->RevokeLiveness();  // done already, unless w was made during an ancestor's WM_DESTROY
  CallProc(w, WM_DESTROY, 0, 0);
  // Iterates over a copy, topmost child first, since destroying a child changes the vector. The
  // Get check skips children an earlier handler has already destroyed.
  std::vector<Window*> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Get((*it)->hwnd)) DestroyTree(*it);
  }
  CallProc(w, WM_NCDESTROY, 0, 0);
  // Optional hook to forget per-window system menu state; it is called only when it has been set.
  if (GetSystemMenuHooks().forget) GetSystemMenuHooks().forget(hwnd);
  KillWindowTimers(w);
  ForgetWindowInInputState(w);
  if (w->IsChild()) {
    Remove(w->parent->children, w);
  } else {
    Remove(TopLevels(), w);
    // Windows owned by w lose their owner rather than keep a dangling pointer.
    for (Window* t : TopLevels()) {
      if (t->owner == w) t->owner = nullptr;
    }
  }
  // The CWnd pointer, hwnd and queue are copied out before Unregister, since w must not be read
  // after it.
  CWnd* wnd = w->wnd;
  w->wnd = nullptr;
  std::shared_ptr<post::ThreadQueue> queue = w->queue;
  Unregister(hwnd);  // the record may be gone from here on
  post::AbandonSendsTo(hwnd);
  // Posts already queued for this handle are dropped, as is any send still waiting on it, so none
  // arrives after destruction.
  queue->DiscardOwnedPostsTo(hwnd);
  if (wnd) {
    wnd->m_hWnd = nullptr;
    // PostNcDestroy runs last, with m_hWnd already cleared, so the CWnd can act on its own
    // teardown without reaching the window.
    wnd->PostNcDestroy();
  }
}

}  // namespace

// A child just moves to the top of its siblings, with no repaint or notice here.
void RaiseTopLevel(Window* w) {
  if (w->IsChild()) {
    PlaceOnTop(w);
    return;
  }
  // Snapshot of the order, used to repaint only if the raise changed it.
  std::vector<Window*> before = TopLevels();
  PlaceOnTop(w);
  // Owned windows stay above their owner, in their own order.
  std::vector<Window*> owned;
  for (Window* t : TopLevels()) {
    if (IsOwnedBy(t, w)) owned.push_back(t);
  }
  // Owned windows are gathered in bottom-to-top order and each is put on top in turn, so their
  // relative order holds. Owned windows are found transitively through IsOwnedBy.
  for (Window* t : owned) PlaceOnTop(t);
  if (before != TopLevels()) RepaintRestackedTopLevels(before);
  // Every top-level window is reported, since a restack can change how any of them is stacked.
  for (Window* t : TopLevels()) TopLevelChanged(t->hwnd);
}

void SetTopLevelWatcher(void (*watcher)(HWND top)) { g_topLevelWatcher = watcher; }

// Always works on the root, and raises it even when it is already active, so re-activating still
// brings it to the top.
void ActivateTopLevel(Window* w, UINT how) {
  w = w->Root();
  UiState& ui = Ui();
  RaiseTopLevel(w);
  if (ui.active == w->hwnd) return;
  HWND old = ui.active;
  ui.active = w->hwnd;
  // The first owner of the chain remembers which of its windows was active
  // last, for GetLastActivePopup.
  Window* first = w;
  while (first->owner) first = first->owner;
  // The root of the owner chain records w as last active, or null when that root is w itself;
  // GetLastActivePopup reads it.
  first->lastActivePopup = first == w ? nullptr : w->hwnd;
  // The old active window hears of the loss first, with the new handle, and then the new one hears
  // of the gain with the old handle. Each send is skipped if its window is gone.
  if (Window* o = Get(old)) CallProc(o, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(w->hwnd));
  if (Get(w->hwnd)) CallProc(w, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
}

}  // namespace win
}  // namespace kiv

using kiv::win::CallProc;
using kiv::win::Get;
using kiv::win::Window;

// --- Creation ----------------------------------------------------------------

namespace kiv {
namespace win {

// Builds, registers and links a Window for wnd, then sends creation messages. It returns null on a
// bad parent, a failed registration, a refusal in WM_NCCREATE or WM_CREATE, or a window destroyed
// during creation.
HWND CreateWindowFor(CWnd* wnd, CREATESTRUCT cs) {
  auto thread = CurrentThread();
  // The first thread to create a window becomes the UI thread.
  if (!UiThread()) SetUiThread(thread);
  Window* parent = nullptr;
  Window* owner = nullptr;
  // A WS_CHILD window needs a live parent. Otherwise hwndParent names an owner, and ownership
  // always goes to that window's root, so an owner is never a child.
  if (cs.style & WS_CHILD) {
    parent = Get(cs.hwndParent);
    if (!parent) return nullptr;
  } else if (cs.hwndParent) {
    Window* p = Get(cs.hwndParent);
    if (!p) return nullptr;
    owner = p->Root();
  }
  auto sp = std::make_shared<Window>();
  Window* w = sp.get();
  w->wnd = wnd;
  w->queue = thread->queue;
  w->thread = thread;
  // A class given as an atom (a value of 0xFFFF or below) has no name to store, so the class name
  // is empty.
  w->className = cs.lpszClass && reinterpret_cast<uintptr_t>(cs.lpszClass) > 0xFFFF ? cs.lpszClass : "";
  w->cursor = ClassCursor(w->className);
  w->text = cs.lpszName ? cs.lpszName : "";
  bool visible = (cs.style & WS_VISIBLE) != 0;
  // WS_VISIBLE is held back so WM_NCCREATE and WM_CREATE run on a hidden window; it is shown
  // afterwards through ShowWindow.
  w->style = static_cast<DWORD>(cs.style) & ~WS_VISIBLE;
  w->exStyle = cs.dwExStyle;
  // Only a child takes an ID, from hMenu.
  w->id = parent ? static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
  w->parent = parent;
  w->owner = owner;
  // A negative width or height becomes zero: a cx of -5 gives an empty rect at x.
  w->rect = CRect(cs.x, cs.y, cs.x + std::max(cs.cx, 0), cs.y + std::max(cs.cy, 0));
  w->restoreRect = w->rect;
  HWND hwnd = Register(sp);
  if (!hwnd) return nullptr;
  wnd->m_hWnd = hwnd;
  if (parent) {
    parent->children.push_back(w);
  } else {
    auto& list = TopLevels();
    // A new top-level window starts at the top of its band.
    list.insert(list.begin() + static_cast<long>(TopOfBand(list, w)), w);
  }
  // The handlers see the window actually used as parent or owner, which may be the root of the one
  // passed.
  cs.hwndParent = parent ? parent->hwnd : (owner ? owner->hwnd : nullptr);
  // WM_NCCREATE returning zero, or WM_CREATE returning -1, undoes creation.
  if (!CallProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      (Get(hwnd) && CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)) {
    if (Get(hwnd)) ::DestroyWindow(hwnd);
    wnd->m_hWnd = nullptr;
    return nullptr;
  }
  if (!Get(hwnd)) return nullptr;
  // As on Windows, a new window is told its size and position before it is shown.
  CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.Width(), w->rect.Height()));
  CallProc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (visible && Get(hwnd)) ::ShowWindow(hwnd, SW_SHOW);
  if (Get(hwnd)) NotifyDisplay(w);
  return Get(hwnd) ? hwnd : nullptr;
}

// Destroys every top-level window on the calling thread's queue, then resets the shared UI state
// and the queues.
void ResetForTesting() {
  auto q = post::CurrentQueue();
  for (;;) {
    // Top-level windows first: destroying them takes their trees along.
    HWND victim = nullptr;
    // The scan restarts after each destruction because DestroyWindow changes TopLevels(), and it
    // keeps the highest match.
    for (Window* t : TopLevels()) {
      if (t->queue == q) victim = t->hwnd;
    }
    if (!victim) break;
    ::DestroyWindow(victim);
  }
  Ui() = UiState();
  ResetQueuesForTesting();
}

}  // namespace win
}  // namespace kiv

BOOL DestroyWindow(HWND hwnd) {
  Window* w = Get(hwnd);
  // A window already being destroyed returns FALSE, so re-entrant calls from its handlers do
  // nothing.
  if (!w || w->destroying) return FALSE;
  // Callbacks for the whole tree are stopped before anything else runs.
  kiv::win::RevokeTreeLiveness(w);
  // Owned windows go first, as on Windows.
  for (;;) {
    // Each pass destroys the highest owned window still alive, then rescans, since that
    // destruction can change the list.
    Window* owned = nullptr;
    for (Window* t : kiv::win::TopLevels()) {
      if (t->owner == w && !t->destroying) owned = t;
    }
    if (!owned) break;
    ::DestroyWindow(owned->hwnd);
  }
  // Read before hiding, which does not change the active handle, so activation can be passed on
  // below.
  bool wasActive = kiv::win::Ui().active == hwnd;
  if (w->Visible()) {
    kiv::win::Footprint before = kiv::win::TakeFootprint(w);
    // Hidden without WM_SHOWWINDOW, repainting what it bared.
    w->style &= ~WS_VISIBLE;
    kiv::win::RepaintUncovered(w, before);
    kiv::win::NotifyDisplay(w);
  }
  // The window is marked dying before a successor is chosen.
  w->destroying = true;
  if (wasActive) {
    kiv::win::Ui().active = nullptr;
    if (Window* next = kiv::win::NextToActivate(w)) kiv::win::ActivateTopLevel(next, WA_ACTIVE);
  }
  // Read now, because w may be freed inside DestroyTree; the display is told after the handle is
  // gone.
  bool top = !w->IsChild();
  kiv::win::DestroyTree(w);
  if (top) kiv::win::TopLevelChanged(hwnd);
  return TRUE;
}

// Only the parent chain counts, not owners. A window is not its own child, and a null parent gives
// FALSE.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w || !parent) return FALSE;
  while (w->IsChild()) {
    w = w->parent;
    if (w->hwnd == parent) return TRUE;
  }
  return FALSE;
}

// Gives the parent for a child and the owner for a top-level window.
HWND GetParent(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  if (w->IsChild()) return w->parent->hwnd;
  return w->owner ? w->owner->hwnd : nullptr;
}

// Only a WS_CHILD window can move, and never under itself or one of its own descendants. Its rect
// is kept as is, so it keeps the same offset inside the new parent's client area.
HWND SetParent(HWND child, HWND newParent) {
  Window* w = Get(child);
  Window* p = Get(newParent);
  if (!w || !w->IsChild() || !p || p == w || IsChild(child, newParent)) return nullptr;
  HWND old = w->parent->hwnd;
  kiv::win::Footprint before = kiv::win::TakeFootprint(w);
  kiv::win::Remove(w->parent->children, w);
  w->parent = p;
  // The moved window goes on top of its new siblings; no message is sent, and the old parent's
  // handle is returned.
  p->children.push_back(w);
  kiv::win::RepaintUncovered(w, before);
  if (w->Visible()) kiv::win::InvalidateTree(w, true);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  // The child list runs bottom to top, so GW_CHILD gives the topmost child.
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.back()->hwnd;
  if (cmd == GW_OWNER) return !w->IsChild() && w->owner ? w->owner->hwnd : nullptr;
  auto& list = kiv::win::Siblings(w);
  auto it = std::find(list.begin(), list.end(), w);
  if (it == list.end()) return nullptr;
  // The list runs bottom to top; Windows counts from the top.
  switch (cmd) {
    // With siblings [A, B, C] from bottom to top, GW_HWNDFIRST gives C, GW_HWNDLAST gives A,
    // GW_HWNDNEXT from B gives A and GW_HWNDPREV from B gives C.
    case GW_HWNDFIRST: return list.back()->hwnd;
    case GW_HWNDLAST: return list.front()->hwnd;
    case GW_HWNDNEXT: return it == list.begin() ? nullptr : (*(it - 1))->hwnd;
    case GW_HWNDPREV: return it + 1 == list.end() ? nullptr : (*(it + 1))->hwnd;
    default: return nullptr;
  }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->IsChild() ? w->parent->hwnd : nullptr;
    case GA_ROOT: return w->Root()->hwnd;
    case GA_ROOTOWNER: {
      Window* r = w->Root();
      while (r->owner) r = r->owner;
      return r->hwnd;
    }
    default: return nullptr;
  }
}

// A null parent asks for the highest top-level window.
HWND GetTopWindow(HWND parent) {
  if (!parent) {
    auto& list = kiv::win::TopLevels();
    return list.empty() ? nullptr : list.back()->hwnd;
  }
  return GetWindow(parent, GW_CHILD);
}

// Searches only direct children, from the bottom up, and returns the first with a matching ID.
HWND GetDlgItem(HWND parent, int id) {
  Window* w = Get(parent);
  if (!w) return nullptr;
  for (Window* c : w->children) {
    if (static_cast<int>(c->id) == id) return c->hwnd;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? static_cast<int>(w->id) : 0;
}

// An unknown window or an unsupported index gives 0.
LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_ID: return static_cast<LONG>(w->id);
    case GWLP_USERDATA: return w->userData;
    default: return 0;
  }
}

// Returns the old value, or 0 when the window or index is unknown; an unknown index changes
// nothing.
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      DWORD v = static_cast<DWORD>(value);
      bool visible = (v & WS_VISIBLE) != 0;
      // All style bits but WS_VISIBLE are taken as given; the visible bit goes through SetVisible
      // so repainting and deactivation happen.
      w->style = (v & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      kiv::win::SetVisible(w, visible);
      break;
    }
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: w->id = static_cast<UINT>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
    default: return 0;
  }
  kiv::win::NotifyDisplay(w);
  return old;
}

// --- Showing, moving, sizing -------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
  // Returns whether the window was visible before. A minimized window keeps WS_VISIBLE and sets
  // minimized, which IsShownOnScreen treats as not shown.
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  bool was = w->Visible();
  bool top = !w->IsChild();
  switch (cmd) {
    case SW_HIDE:
      if (was) {
        CallProc(w, WM_SHOWWINDOW, FALSE, 0);
        if (Get(hwnd)) kiv::win::SetVisible(w, false);
      }
      return was;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      if (!was) CallProc(w, WM_SHOWWINDOW, TRUE, 0);
      if (!w->minimized) {
        // The footprint is taken before minimized is set, so the area the window covered is
        // repainted.
        kiv::win::Footprint before = kiv::win::TakeFootprint(w);
        w->minimized = true;
        kiv::win::SetVisible(w, true);
        kiv::win::RepaintUncovered(w, before);
        kiv::win::ReleaseInputFrom(w);
        if (top && kiv::win::Ui().active == hwnd) {
          kiv::win::Ui().active = nullptr;
          CallProc(w, WM_ACTIVATE, WA_INACTIVE, 0);
          if (Window* next = kiv::win::NextToActivate(w)) kiv::win::ActivateTopLevel(next, WA_ACTIVE);
        }
        // The minimized size is sent as zero.
        CallProc(w, WM_SIZE, SIZE_MINIMIZED, 0);
        kiv::win::NotifyDisplay(w);
      }
      return was;
    case SW_MAXIMIZE: {
      if (!was) CallProc(w, WM_SHOWWINDOW, TRUE, 0);
      w->minimized = false;
      // restoreRect is saved only on the first maximize, so a second maximize does not overwrite
      // it with the maximized rect.
      if (!w->maximized) {
        w->restoreRect = w->rect;
        w->maximized = true;
      }
      kiv::win::SetVisible(w, true);
      // A top-level window fills the display's work area, and a child fills its parent's client
      // area.
      CRect area = top ? kiv::CurrentDisplay().WorkArea() : CRect();
      if (!top) ::GetClientRect(w->parent->hwnd, &area);
      ::SetWindowPos(hwnd, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER);
      if (top) kiv::win::ActivateTopLevel(w, WA_ACTIVE);
      return was;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: {
      if (!was) CallProc(w, WM_SHOWWINDOW, TRUE, 0);
      bool wasMin = w->minimized;
      w->minimized = false;
      kiv::win::SetVisible(w, true);
      // Leaving maximized moves back to restoreRect through SetWindowPos. Leaving only minimized
      // keeps the rect, so the repaint and WM_SIZE are done here.
      if (w->maximized) {
        w->maximized = false;
        CRect r = w->restoreRect;
        ::SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (wasMin) {
        kiv::win::InvalidateTree(w, true);
        CallProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.Width(), w->rect.Height()));
      }
      if (top && Get(hwnd)) kiv::win::ActivateTopLevel(w, WA_ACTIVE);
      kiv::win::NotifyDisplay(w);
      return was;
    }
    default: {  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
      if (!was) {
        CallProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!Get(hwnd)) return was;
        kiv::win::SetVisible(w, true);
      }
      // Only SW_SHOW activates, and only an enabled window that takes activation; SW_SHOWNA and
      // SW_SHOWNOACTIVATE, or a window that does not take activation, are just raised when newly
      // shown.
      if (top && cmd == SW_SHOW && (w->exStyle & WS_EX_NOACTIVATE) == 0 && w->Enabled()) {
        kiv::win::ActivateTopLevel(w, WA_ACTIVE);
      } else if (top && !was) {
        kiv::win::RaiseTopLevel(w);
      }
      return was;
    }
  }
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  // Checks only WS_VISIBLE up the parent chain; unlike IsShownOnScreen, minimized and dying
  // windows still count as visible.
  for (; w; w = w->IsChild() ? w->parent : nullptr) {
    if (!w->Visible()) return FALSE;
  }
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = !w->Enabled();
  // With enable as TRUE or FALSE, the two are equal just when the state changes, so a call that
  // changes nothing sends no WM_ENABLE. The previous disabled state is returned.
  if (enable == wasDisabled) {
    if (enable) {
      w->style &= ~WS_DISABLED;
    } else {
      w->style |= WS_DISABLED;
      // A disabled window loses capture and focus.
      kiv::win::ReleaseInputFrom(w);
    }
    CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && w->Enabled();
}

HWND GetLastActivePopup(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w) return nullptr;
  Window* popup = Get(w->lastActivePopup);
  // A pop-up that went away, was hidden or disabled, or changed owners
  // since is no answer: the window itself is.
  if (popup && !popup->destroying && popup->Visible() && popup->Enabled() && kiv::win::IsOwnedBy(popup, w)) {
    return popup->hwnd;
  }
  return hwnd;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = Get(hwnd);
  return w && w->maximized;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // With repaint false, SWP_NOREDRAW skips repainting both the old and the new area.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {
// Set on the WM_WINDOWPOSCHANGED data to mark an unchanged size or position, so SendMoveAndSize
// leaves out WM_SIZE or WM_MOVE.
constexpr UINT kNoClientSize = 0x0800;  // the window system's own WINDOWPOS flags
constexpr UINT kNoClientMove = 0x1000;
}  // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Get(hwnd);
  if (!w) return FALSE;
  WINDOWPOS pos;
  pos.hwnd = hwnd;
  pos.hwndInsertAfter = insertAfter;
  // SWP_NOMOVE and SWP_NOSIZE keep the current values, so x and y, or cx and cy, are ignored.
  pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->rect.Width() : cx;
  pos.cy = (flags & SWP_NOSIZE) ? w->rect.Height() : cy;
  pos.flags = flags;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may edit pos; every step below uses the edited values and flags.
    CallProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!Get(hwnd)) return FALSE;
  }
  CRect old = w->rect;
  // The footprint and the top-level order are taken before any change, so the repaint covers the
  // old place and the old stacking.
  kiv::win::Footprint before = kiv::win::TakeFootprint(w);
  std::vector<Window*> topLevelsBefore = kiv::win::TopLevels();
  CRect now(pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0));
  bool moved = now.TopLeft() != old.TopLeft();
  bool resized = now.Size() != old.Size();
  w->rect = now;
  bool restacked = false;
  if (!(pos.flags & SWP_NOZORDER)) {
    auto& list = kiv::win::Siblings(w);
    std::vector<Window*> before = list;
    bool wasTopmost = kiv::win::IsTopmost(w);
    kiv::win::Restack(w, pos.hwndInsertAfter);
    // A change to the band flag alone counts as a restack, even when the list order stays the
    // same.
    restacked = before != list || wasTopmost != kiv::win::IsTopmost(w);
  }
  if (!w->IsChild() && resized) kiv::win::EnsureStore(w);
  if ((pos.flags & SWP_SHOWWINDOW) && !w->Visible()) kiv::win::SetVisible(w, true);
  if ((pos.flags & SWP_HIDEWINDOW) && w->Visible()) kiv::win::SetVisible(w, false);
  if (!(pos.flags & SWP_NOREDRAW) && (moved || resized || restacked)) {
    kiv::win::RepaintUncovered(w, before);
    if (!w->IsChild() && restacked) kiv::win::RepaintRestackedTopLevels(topLevelsBefore);
  }
  if (w->Visible() && !(pos.flags & SWP_NOREDRAW)) {
    if (w->IsChild() && (moved || resized || restacked)) {
      kiv::win::InvalidateTree(w, true);  // its pixels are not where it now is
    } else if (resized) {
      // A resized top-level window repaints all of itself; a move alone does not, since its pixels
      // move with it.
      kiv::win::InvalidateOwned(w, kiv::gdi::Region(CRect(0, 0, now.Width(), now.Height())), true, true);
    }
  }
  // Activates unless SWP_NOACTIVATE is given, so BringWindowToTop also activates a visible,
  // enabled top-level window.
  if (!w->IsChild() && !(pos.flags & SWP_NOACTIVATE) && w->Visible() && w->Enabled()) {
    kiv::win::ActivateTopLevel(w, WA_ACTIVE);
  }
  // WM_WINDOWPOSCHANGED carries the final rect and is sent only when something changed or a show,
  // hide or frame flag was given.
  if (moved || resized || restacked || (pos.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED))) {
    pos.x = now.left;
    pos.y = now.top;
    pos.cx = now.Width();
    pos.cy = now.Height();
    if (!moved) pos.flags |= kNoClientMove;
    if (!resized) pos.flags |= kNoClientSize;
    CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  }
  if (Get(hwnd)) kiv::win::NotifyDisplay(w);
  return TRUE;
}

namespace kiv {
namespace win {
// The default handling of WM_WINDOWPOSCHANGED: WM_MOVE and WM_SIZE.
void SendMoveAndSize(Window* w, const WINDOWPOS* pos) {
  // Reads the rect rather than pos, and checks the window again after WM_MOVE, since its handler
  // may destroy it.
  if (!(pos->flags & kNoClientMove)) CallProc(w, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (!(pos->flags & kNoClientSize) && Get(w->hwnd)) {
    WPARAM type = w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    CallProc(w, WM_SIZE, type, MAKELPARAM(w->rect.Width(), w->rect.Height()));
  }
}
}  // namespace win
}  // namespace kiv

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = Get(hwnd);
  if (!w || !rect) return FALSE;
  // A top-level rect is already in screen coordinates; a child rect is shifted by its parent's
  // client origin.
  CPoint o = w->IsChild() ? kiv::win::ClientOriginOnScreen(w->parent) : CPoint(0, 0);
  CRect r = w->rect;
  r.OffsetRect(o);
  *rect = r;
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = Get(hwnd);
  if (!w || !rect) return FALSE;
  *rect = CRect(0, 0, w->rect.Width(), w->rect.Height());
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = Get(hwnd);
  if (!w || !point) return FALSE;
  CPoint o = kiv::win::ClientOriginOnScreen(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = Get(hwnd);
  if (!w || !point) return FALSE;
  CPoint o = kiv::win::ClientOriginOnScreen(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// A null handle stands for the screen. Points from a client origin of (100,50) to one of (40,20)
// get (60,30) added, and the result packs 60 in the low word and 30 in the high word; negative
// offsets are cut to 16 bits.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  CPoint a(0, 0), b(0, 0);
  if (from) {
    Window* w = Get(from);
    if (!w) return 0;
    a = kiv::win::ClientOriginOnScreen(w);
  }
  if (to) {
    Window* w = Get(to);
    if (!w) return 0;
    b = kiv::win::ClientOriginOnScreen(w);
  }
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

namespace {
// Whether a point in w's parent-client coordinates (screen for top-level)
// falls on w, honouring its region.
bool Covers(Window* w, POINT p) {
  // The region is tested in the window's own coordinates, so the point is moved by the rect's
  // top-left first.
  if (!w->rect.PtInRect(p)) return false;
  if (w->hasRegion && !w->region.Contains(p.x - w->rect.left, p.y - w->rect.top)) return false;
  return true;
}
}  // namespace

// A point outside the parent's client area gives null. Otherwise it gives the topmost visible
// direct child under the point, or the parent itself.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
  Window* w = Get(parent);
  if (!w) return nullptr;
  if (!CRect(0, 0, w->rect.Width(), w->rect.Height()).PtInRect(clientPoint)) return nullptr;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    if ((*it)->Visible() && Covers(*it, clientPoint)) return (*it)->hwnd;
  }
  return parent;
}

// The same search as ChildWindowFromPoint, but each CWP_SKIP flag passes over invisible, disabled
// or WS_EX_TRANSPARENT children, and without CWP_SKIPINVISIBLE hidden children can be hit.
HWND ChildWindowFromPointEx(HWND parent, POINT clientPoint, UINT flags) {
  Window* w = Get(parent);
  if (!w) return nullptr;
  if (!CRect(0, 0, w->rect.Width(), w->rect.Height()).PtInRect(clientPoint)) return nullptr;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* c = *it;
    if ((flags & CWP_SKIPINVISIBLE) && !c->Visible()) continue;
    if ((flags & CWP_SKIPDISABLED) && !c->Enabled()) continue;
    if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) continue;
    if (Covers(c, clientPoint)) return c->hwnd;
  }
  return parent;
}

// Finds the highest shown top-level window under the point, then goes down through visible,
// enabled children, moving the point into each child's coordinates, and returns the deepest hit.
HWND WindowFromPoint(POINT screenPoint) {
  auto& list = kiv::win::TopLevels();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    Window* w = *it;
    if (!kiv::win::IsShownOnScreen(w) || !Covers(w, screenPoint)) continue;
    POINT p = screenPoint;
    p.x -= w->rect.left;
    p.y -= w->rect.top;
    for (;;) {
      Window* hit = nullptr;
      for (auto c = w->children.rbegin(); c != w->children.rend(); ++c) {
        if ((*c)->Visible() && (*c)->Enabled() && Covers(*c, p)) {
          hit = *c;
          break;
        }
      }
      if (!hit) return w->hwnd;
      p.x -= hit->rect.left;
      p.y -= hit->rect.top;
      w = hit;
    }
  }
  return nullptr;
}

// The text functions go through messages so a window procedure can handle them; an unknown window
// gives FALSE or 0, as does a missing buffer or a size of zero or less for GetWindowTextA.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  return Get(hwnd) ? static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!Get(hwnd) || !buffer || size <= 0) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  return Get(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// --- Properties -------------------------------------------------------------

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  // Setting a name that is already present replaces its value; a null name or unknown window
  // fails.
  Window* w = Get(hwnd);
  if (!w || !name) return FALSE;
  w->props[name] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  Window* w = Get(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(name);
  return it == w->props.end() ? nullptr : it->second;
}

// Returns the removed value, or null when the name was not set.
HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  Window* w = Get(hwnd);
  if (!w || !name) return nullptr;
  auto it = w->props.find(name);
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

// --- Layered windows ----------------------------------------------------------

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  // Only a top-level WS_EX_LAYERED window takes these. Without LWA_ALPHA the alpha is 255, and the
  // key is stored whatever the flags.
  Window* w = Get(hwnd);
  if (!w || w->IsChild() || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  w->layeredFlags = flags;
  w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->colorKey = key;
  kiv::win::NotifyDisplay(w);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  Window* w = Get(hwnd);
  // Reading needs only WS_EX_LAYERED; a null out-pointer is skipped.
  if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
  if (key) *key = w->colorKey;
  if (alpha) *alpha = w->alpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}
