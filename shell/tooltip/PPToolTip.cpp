// The rich tooltip's life: creation, tools, settings, the display
// notification and the mouse tracking with its two timers.
#include "shell/tooltip/PPToolTip.h"

#include <algorithm>

#include "platform/core/InputMessages.h"
#include "platform/gdi/Canvas.h"
#include "platform/sys/Trace.h"

namespace {

// The colour table as a new tooltip starts: "cti" and "cbi" colours, then
// the system's info-tip colours for text and background.
void DefaultColours(COLORREF* colors) {
  static const COLORREF kIndexed[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                        0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF};
  std::copy(kIndexed, kIndexed + 16, colors);
  colors[16] = 0;
  colors[kPPToolTipColorText] = ::GetSysColor(COLOR_INFOTEXT);
  colors[kPPToolTipColorBegin] = ::GetSysColor(COLOR_INFOBK);
  colors[kPPToolTipColorMiddle] = ::GetSysColor(COLOR_INFOBK);
  colors[kPPToolTipColorEnd] = ::GetSysColor(COLOR_INFOBK);
  colors[21] = 0xEE0000;
  colors[22] = 0x8B1A55;
  colors[23] = 0x0000FF;
  colors[kPPToolTipColorShadow] = ::GetSysColor(COLOR_BTNSHADOW);
  colors[kPPToolTipColorBorder] = ::GetSysColor(COLOR_INFOTEXT);
}

// The messages after which a tooltip has no business staying up: a press
// of a mouse button or of a key.
bool EndsTheTooltip(UINT message) {
  return kiv::IsMouseButtonPress(message) || message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

}  // namespace

// The constructor gives a new tooltip the balloon sizes. Create sets the sizes again for the kind
// it is asked for, so any SetSize call made before Create is lost.
CPPToolTip::CPPToolTip() {
  DefaultColours(colors_);
  SetDefaultSizes(TRUE);
  // The noise lambda captures this and reads randomState_; SetNoiseSource replaces it.
  random_ = [this] { return randomState_.Next(); };
  WNDCLASS wc;
  // The class is registered only when a lookup under the null instance does not already find it.
  // CS_SAVEBITS lets the system keep what lies under the popup, so hiding it need not repaint the
  // windows below.
  if (!::GetClassInfo(nullptr, kClassName, &wc)) {
    wc = WNDCLASS();
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // Another thread may have registered it meanwhile; only a class still
    // missing afterwards is a failure, and the window is then made without
    // the class's cursor.
    if (!::RegisterClass(&wc) && !::GetClassInfo(nullptr, kClassName, &wc)) {
      KivTrace("CPPToolTip: the window class %s could not be registered\n", kClassName);
    }
  }
}

CPPToolTip::~CPPToolTip() {
  RemoveAllTools();
  RemoveAllNames();
  markup_.ClearLines();
  bodyRgn_.DeleteObject();
  shadowRgn_.DeleteObject();
  // Nothing derives from this class: its window can go here, before its
  // members do.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  pattern_.Clear();
  imageList_.DeleteImageList();
}

// parent_ is stored before the window is made, so it stays set even when CreateEx fails.
// FindToolAtPoint, RelayEvent and EnableNotify all read it. The popup starts with zero size.
BOOL CPPToolTip::Create(CWnd* parent, BOOL balloon) {
  parent_ = parent;
  if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, 0, 0,
                parent ? parent->m_hWnd : nullptr, 0)) {
    return FALSE;
  }
  SetDefaultFont();
  // This overwrites the whole size table, including any SetSize call made since construction.
  SetDefaultSizes(balloon);
  return TRUE;
}

void CPPToolTip::OnDestroy() {
  // Both timers are stopped while the window handle still exists, because KillTimer needs it.
  KillTimer(kPPToolTipShowTimer);
  KillTimer(kPPToolTipAutoPopTimer);
  CWnd::OnDestroy();
}

void CPPToolTip::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  // Losing focus only hides the window; pendingTool_ and shownTool_ are left as they are.
  Pop();
}

// --- Tools -------------------------------------------------------------------

void CPPToolTip::AddTool(CWnd* wnd, const std::string& text, UINT iconId, CSize iconSize, LPCRECT rect, UINT toolId) {
  HICON icon = nullptr;
  if (iconId != 0) {
    // A zero width or height makes LoadImage use the resource's own size, since LR_DEFAULTSIZE is
    // not passed. A failed load leaves icon null, and the tool is added without an icon.
    icon = static_cast<HICON>(
        ::LoadImage(nullptr, MAKEINTRESOURCE(iconId), IMAGE_ICON, iconSize.cx, iconSize.cy, LR_DEFAULTCOLOR));
  }
  AddToolByIconHandle(wnd, text, icon, rect, toolId);
}

void CPPToolTip::AddToolByIconHandle(CWnd* wnd, const std::string& text, HICON icon, LPCRECT rect, UINT toolId) {
  // A null control adds nothing.
  if (!wnd) return;
  PPTOOLTIP_INFO tool;
  tool.window = wnd->m_hWnd;
  tool.toolId = toolId;
  // With no rect, the tool keeps the rectangle a default PPTOOLTIP_INFO has. FindToolAtPoint
  // treats an empty rectangle as the whole control.
  if (rect) tool.rect = *rect;
  tool.icon = icon;
  tool.text = text;
  tool.mask = 0;  // every setting from the defaults
  AddToolInfo(tool.window, std::move(tool));
}

// A tool is identified by its window and hot rectangle; toolId plays no part in the match. Adding
// a tool with a matching window and rectangle replaces the old one whole, mask and own settings
// included. Indices of the other tools do not move, and an appended tool gets the old count as its
// index.
void CPPToolTip::AddToolInfo(HWND hwnd, PPTOOLTIP_INFO tool) {
  tool.window = hwnd;
  for (PPTOOLTIP_INFO& existing : tools_) {
    if (existing.window == hwnd && CRect(existing.rect) == CRect(tool.rect)) {
      existing = std::move(tool);
      return;
    }
  }
  tools_.push_back(std::move(tool));
}

int CPPToolTip::FindTool(CWnd* wnd, LPCRECT rect) const {
  if (!wnd) return -1;
  for (size_t i = 0; i < tools_.size(); ++i) {
    if (tools_[i].window != wnd->m_hWnd) continue;
    // A null rect matches any rectangle of wnd; the first match in insertion order wins.
    if (!rect || CRect(tools_[i].rect) == CRect(*rect)) return static_cast<int>(i);
  }
  return -1;
}

int CPPToolTip::FindToolAtPoint(CPoint point) const {
  if (!parent_ || !::IsWindow(parent_->m_hWnd)) return -1;
  CPoint screen = point;
  parent_->ClientToScreen(&screen);
  // WindowFromPoint does not return hidden or disabled windows. A point over a disabled child
  // therefore lands on the parent, and that case is decided below.
  HWND hwnd = ::WindowFromPoint(screen);
  if (hwnd == parent_->m_hWnd) {
    // Over the parent itself: a disabled control there counts only when
    // the defaults ask for it. A hidden control never does.
    const UINT skip = CWP_SKIPINVISIBLE | ((defaultStyles_ & kPPToolTipStyleDisabledTools) ? 0 : CWP_SKIPDISABLED);
    // ChildWindowFromPointEx searches only the parent's direct children and returns the parent
    // itself when no child is there. In that case the tools registered on the parent match.
    hwnd = ::ChildWindowFromPointEx(parent_->m_hWnd, point, skip);
  }
  if (!hwnd) return -1;
  CPoint inTool = screen;
  ::ScreenToClient(hwnd, &inTool);
  for (size_t i = 0; i < tools_.size(); ++i) {
    const PPTOOLTIP_INFO& tool = tools_[i];
    if (tool.window != hwnd) continue;
    const CRect hot(tool.rect);
    // The first match in insertion order wins. A whole-control tool added before a smaller tool on
    // the same control therefore shadows the smaller one.
    if (hot.IsRectEmpty() || hot.PtInRect(inTool)) return static_cast<int>(i);
  }
  return -1;
}

BOOL CPPToolTip::IsExistTool(int tool) const { return tool >= 0 && tool < static_cast<int>(tools_.size()); }

BOOL CPPToolTip::GetTool(int tool, PPTOOLTIP_INFO& info) const {
  if (!IsExistTool(tool)) return FALSE;
  info = tools_[static_cast<size_t>(tool)];
  return TRUE;
}

void CPPToolTip::SetAtTool(int tool, const PPTOOLTIP_INFO& info) {
  // An out-of-range index is ignored; unlike the setters below, it never falls back to the
  // defaults.
  if (IsExistTool(tool)) tools_[static_cast<size_t>(tool)] = info;
}

PPTOOLTIP_INFO* CPPToolTip::ToolAt(int tool) {
  return IsExistTool(tool) ? &tools_[static_cast<size_t>(tool)] : nullptr;
}

void CPPToolTip::RemoveAllTools() { tools_.clear(); }

void CPPToolTip::RemoveAllNames() { names_.clear(); }

// --- Settings ----------------------------------------------------------------

void CPPToolTip::SetDelayTime(DWORD kind, UINT milliseconds) {
  // Any other kind is ignored. An auto-pop delay of 0 means OnShowTimer starts no hiding timer, so
  // the tooltip stays up until something else hides it.
  if (kind == kPPToolTipDelayAutoPop) {
    autoPopDelay_ = milliseconds;
  } else if (kind == kPPToolTipDelayInitial) {
    initialDelay_ = milliseconds;
  }
}

UINT CPPToolTip::GetDelayTime(DWORD kind) const {
  if (kind == kPPToolTipDelayAutoPop) return autoPopDelay_;
  if (kind == kPPToolTipDelayInitial) return initialDelay_;
  return 0;
}

void CPPToolTip::SetColor(int slot, COLORREF color) {
  // Out-of-range slots are ignored on set and read back as 0, which is the same value as black.
  if (slot >= 0 && slot < kPPToolTipColorCount) colors_[slot] = color;
}

COLORREF CPPToolTip::GetColor(int slot) const { return slot >= 0 && slot < kPPToolTipColorCount ? colors_[slot] : 0; }

void CPPToolTip::SetSize(int slot, int value) {
  if (slot >= 0 && slot < kPPToolTipSizeCount) sizes_[slot] = value;
}

int CPPToolTip::GetSize(int slot) const { return slot >= 0 && slot < kPPToolTipSizeCount ? sizes_[slot] : 0; }

void CPPToolTip::SetDefaultSizes(BOOL balloon) {
  static const int kBalloon[kPPToolTipSizeCount] = {16, 16, 12, 12, 4, 4, 12, 16, 16, 1, 1};
  static const int kPlain[kPPToolTipSizeCount] = {0, 0, 3, 1, 0, 0, 0, 0, 0, 1, 1};
  // The whole size table is overwritten from one of two fixed tables.
  std::copy_n(balloon ? kBalloon : kPlain, kPPToolTipSizeCount, sizes_);
}

BOOL CPPToolTip::SetFont(const LOGFONT& font) {
  defaultFont_ = font;
  return TRUE;
}

void CPPToolTip::SetDefaultFont() {
  NONCLIENTMETRICS metrics;
  metrics.cbSize = sizeof metrics;
  // When the call fails, defaultFont_ keeps whatever it held before.
  if (::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) defaultFont_ = metrics.lfStatusFont;
}

void CPPToolTip::ModifyStyles(UINT add, UINT remove, int tool) {
  PPTOOLTIP_INFO* own = ToolAt(tool);
  // The change is applied to the tool's own styles when it has them, else to the defaults. For
  // example, with defaults 0x5 and a tool without its own styles, ModifyStyles(0x8, 0x1, tool)
  // gives (0x5 & ~0x1) | 0x8 = 0xC. That value is stored on the tool with its mask bit set, and
  // the defaults stay 0x5.
  const UINT old = own && (own->mask & kPPToolTipMaskStyles) ? own->styles : defaultStyles_;
  const UINT now = (old & ~remove) | add;
  if (own) {
    own->styles = now;
    own->mask |= kPPToolTipMaskStyles;
  } else {
    defaultStyles_ = now;
  }
}

// Removing ~0u clears every old bit, so the new styles replace the old set outright.
void CPPToolTip::SetStyles(UINT styles, int tool) { ModifyStyles(styles, ~0u, tool); }

void CPPToolTip::SetDefaultStyles(int tool) { SetStyles(kPPToolTipDefaultStyles, tool); }

UINT CPPToolTip::GetStyles(int tool) const {
  if (IsExistTool(tool)) {
    const PPTOOLTIP_INFO& own = tools_[static_cast<size_t>(tool)];
    if (own.mask & kPPToolTipMaskStyles) return own.styles;
  }
  return defaultStyles_;
}

void CPPToolTip::SetFillEffect(UINT effect, BYTE granularity, int tool) {
  if (PPTOOLTIP_INFO* own = ToolAt(tool)) {
    own->effect = effect;
    own->granularity = granularity;
    own->mask |= kPPToolTipMaskEffect;
  } else {
    defaultEffect_ = effect;
    defaultGranularity_ = granularity;
  }
}

void CPPToolTip::SetDirection(UINT direction, int tool) {
  // Values above kPPToolTipBelowRight are dropped before any tool or default is touched.
  if (direction > kPPToolTipBelowRight) return;
  if (PPTOOLTIP_INFO* own = ToolAt(tool)) {
    own->direction = direction;
    own->mask |= kPPToolTipMaskDirection;
  } else {
    defaultDirection_ = direction;
  }
}

UINT CPPToolTip::GetDirection(int tool) const {
  if (IsExistTool(tool)) {
    const PPTOOLTIP_INFO& own = tools_[static_cast<size_t>(tool)];
    if (own.mask & kPPToolTipMaskDirection) return own.direction;
  }
  return defaultDirection_;
}

void CPPToolTip::SetToolOption(UINT behaviour, int tool) {
  if (PPTOOLTIP_INFO* own = ToolAt(tool)) {
    own->behaviour = behaviour;
    own->mask |= kPPToolTipMaskBehaviour;
  } else {
    defaultBehaviour_ = behaviour;
  }
}

// The handle is taken from the parent as it is at this call. Calling this before Create, while
// parent_ is null, turns notification off.
void CPPToolTip::EnableNotify(BOOL enable) { notifyWindow_ = enable && parent_ ? parent_->m_hWnd : nullptr; }

PPTOOLTIP_INFO CPPToolTip::Completed(const PPTOOLTIP_INFO& tool) const {
  PPTOOLTIP_INFO done = tool;
  if (!(done.mask & kPPToolTipMaskStyles)) done.styles = defaultStyles_;
  // Effect and granularity share one mask bit. The three gradient colours share the colours bit,
  // and their fallback comes from the shared colour table.
  if (!(done.mask & kPPToolTipMaskEffect)) {
    done.effect = defaultEffect_;
    done.granularity = defaultGranularity_;
  }
  if (!(done.mask & kPPToolTipMaskColors)) {
    done.beginColor = colors_[kPPToolTipColorBegin];
    done.middleColor = colors_[kPPToolTipColorMiddle];
    done.endColor = colors_[kPPToolTipColorEnd];
  }
  if (!(done.mask & kPPToolTipMaskDirection)) done.direction = defaultDirection_;
  if (!(done.mask & kPPToolTipMaskBehaviour)) done.behaviour = defaultBehaviour_;
  return done;
}

void CPPToolTip::SendDisplayNotice(CPoint point) {
  // No notice is sent without both a live tooltip window and a live receiver.
  if (!::IsWindow(m_hWnd) || !notifyWindow_ || !::IsWindow(notifyWindow_)) return;
  PPTOOLTIP_INFO copy = shown_;
  if (parent_ && ::IsWindow(parent_->m_hWnd)) {
    // The hot rectangle as the parent sees it.
    POINT corners[2] = {{copy.rect.left, copy.rect.top}, {copy.rect.right, copy.rect.bottom}};
    ::MapWindowPoints(copy.window, parent_->m_hWnd, corners, 2);
    copy.rect = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
  POINT cursor = point;
  PPToolTipDisplay notice;
  notice.hdr.hwndFrom = m_hWnd;
  notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  notice.hdr.code = kPPToolTipNotifyDisplay;
  // Both pointers point at locals. SendMessage returns only after the receiver has handled the
  // notice, so the receiver can read and change them only during the call.
  notice.point = &cursor;
  notice.tool = &copy;
  ::SendMessage(notifyWindow_, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
  // The receiver's changes are taken, but the hot rectangle stays the
  // tool's own.
  const RECT rect = shown_.rect;
  shown_ = copy;
  shown_.rect = rect;
}

// --- Showing and hiding ------------------------------------------------------

bool CPPToolTip::IsVisibleNow() const { return ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd); }

BOOL CPPToolTip::IsCursorOverTooltip() const {
  if (!IsVisibleNow()) return FALSE;
  POINT cursor;
  ::GetCursorPos(&cursor);
  return ::WindowFromPoint(cursor) == m_hWnd ? TRUE : FALSE;
}

BOOL CPPToolTip::PreTranslateMessage(MSG* msg) {
  RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

void CPPToolTip::RelayEvent(MSG* msg) {
  if (!msg) return;
  // A press hides the tooltip even when the pointer is over it. The pending and shown indices are
  // left unchanged.
  if (EndsTheTooltip(msg->message)) {
    Pop();
    return;
  }
  if (msg->message != WM_MOUSEMOVE) return;
  const CPoint point = msg->pt;
  // A repeated move to the same screen point does nothing. lastPoint_ records only moves that also
  // pass the activity and parent checks.
  if (point == lastPoint_) return;
  // Without the ShowInactive style, moves are ignored while the calling thread has no active
  // window.
  if (!(defaultStyles_ & kPPToolTipStyleShowInactive) && !::GetActiveWindow()) return;
  if (!parent_ || !::IsWindow(parent_->m_hWnd)) return;
  lastPoint_ = point;
  CPoint client = point;
  parent_->ScreenToClient(&client);
  const int tool = FindToolAtPoint(client);
  if (tool < 0) {
    // Off every tool, the tooltip is hidden and forgotten. The exception is a pointer now on the
    // tooltip itself while the shown tool asks to stay under the cursor.
    if (!(IsCursorOverTooltip() && (shown_.behaviour & kPPToolTipBehaviourStayUnderCursor))) {
      Pop();
      pendingTool_ = -1;
      shownTool_ = -1;
    }
    return;
  }
  if (tool != shownTool_) {
    // Another tool: after the wait, or at once while one is up already.
    ShowTooltip(tool, IsVisibleNow() ? FALSE : TRUE);
    return;
  }
  // For the same tool, a stay-under-cursor tooltip is left as it is. RestartOnMove hides it and
  // starts the wait again.
  if (IsVisibleNow() && (shown_.behaviour & kPPToolTipBehaviourStayUnderCursor)) return;
  if (shown_.behaviour & kPPToolTipBehaviourRestartOnMove) ShowTooltip(tool, TRUE);
}

void CPPToolTip::ShowTooltip(int tool, BOOL withDelay) {
  shownTool_ = -1;
  // The tooltip is hidden first, so even an invalid index hides it. Copying the tool into shown_
  // here means later edits to tools_ do not reach this show.
  Pop();
  if (!IsExistTool(tool) || !::IsWindow(m_hWnd)) return;
  shown_ = tools_[static_cast<size_t>(tool)];
  pendingTool_ = tool;
  if (withDelay) {
    SetTimer(kPPToolTipShowTimer, initialDelay_);
  } else {
    // The immediate path runs the same checks as the delayed one.
    OnShowTimer();
  }
}

void CPPToolTip::Pop() {
  if (!::IsWindow(m_hWnd)) return;
  KillTimer(kPPToolTipShowTimer);
  KillTimer(kPPToolTipAutoPopTimer);
  ShowWindow(SW_HIDE);
}

void CPPToolTip::OnTimer(UINT_PTR id) {
  if (id == kPPToolTipShowTimer) {
    OnShowTimer();
    return;
  }
  if (id == kPPToolTipAutoPopTimer) {
    // The auto-pop timer is not killed here, so it fires again after another autoPopDelay_ and
    // repeats the check.
    if (IsCursorOverTooltip() && IsVisibleNow() && (shown_.behaviour & kPPToolTipBehaviourNoPopUnderCursor)) return;
    Pop();
    return;
  }
  CWnd::OnTimer(id);
}

void CPPToolTip::OnShowTimer() {
  // Pop kills the show timer, which would otherwise fire again every initialDelay_, and hides any
  // earlier tooltip.
  Pop();
  if (pendingTool_ < 0 || !parent_ || !::IsWindow(parent_->m_hWnd)) return;
  // Only where the pointer still rests on the tool it came to.
  POINT cursor;
  ::GetCursorPos(&cursor);
  CPoint client = cursor;
  parent_->ScreenToClient(&client);
  // The tool under the cursor must still be the one waited for. The cursor must also sit exactly
  // at the last relayed point, so a move the relay did not record cancels the show.
  if (FindToolAtPoint(client) != pendingTool_ || CPoint(cursor) != lastPoint_) return;
  PrepareAndShow(cursor);
  if (autoPopDelay_ != 0 && !(shown_.behaviour & kPPToolTipBehaviourNoAutoPop)) {
    SetTimer(kPPToolTipAutoPopTimer, autoPopDelay_);
  }
}

// --- Markup --------------------------------------------------------------------

PPToolTipMarkupSettings CPPToolTip::MarkupSettings() {
  PPToolTipMarkupSettings settings;
  settings.font = defaultFont_;
  // The settings point into this tooltip's own tables, so they are valid only while this object
  // lives.
  settings.colors = colors_;
  settings.names = &names_;
  settings.images = &imageList_;
  return settings;
}

CSize CPPToolTip::DrawMarkup(CDC* dc, const std::string& text, const CRect& rect, BOOL measure) {
  if (!dc) return CSize(0, 0);
  PPToolTipDcCanvas canvas(*dc);
  // The canvas is destroyed when this call returns, and its destructor puts the DC's earlier font
  // back.
  return markup_.Run(canvas, MarkupSettings(), text, rect, measure != FALSE);
}

CSize CPPToolTip::MeasureText(const std::string& text) {
  CRect client(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&client);
  // The bitmap is at least 1 by 1, so a tooltip with no window or a zero-size window still
  // measures. The layout rectangle is then (0,0,0,0).
  kiv::gdi::MemoryCanvas canvas(nullptr, std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1));
  return DrawMarkup(&canvas.Dc(), text, client, TRUE);
}
