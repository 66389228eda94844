/*
 * Implements CDC on top of Impl. Impl keeps a kind (none, memory, window), an attached Surface
 * with origin and optional system clip, the drawing state st, and a stack of saved states.
 * Selecting an object swaps its shared data into st and returns a wrapper of the previous data
 * made by Impl::Wrap. Clip changes rewrite st.clip and call InvalidateClip before ClipS is read.
 * The handle functions at the end map an HDC to its CDC with FromHandle and forward to it. DCs
 * made by ::CreateCompatibleDC are recorded in a mutex-guarded set, so ::DeleteDC knows which ones
 * to free.
 */
#include "platform/gdi/DC.h"

#include <set>

#include "platform/gdi/DcImpl.h"
#include "platform/sys/ThreadSafety.h"

namespace {

// Memory DCs made by ::CreateCompatibleDC, which ::DeleteDC deletes.
kiv::Mutex& HeapDCsMutex() {
  // A function-local static, so it is built on first use by any caller.
  static kiv::Mutex m;
  return m;
}

// Every access must hold HeapDCsMutex.
std::set<CDC*>& HeapDCs() KIV_REQUIRES(HeapDCsMutex()) {
  static std::set<CDC*> dcs;
  return dcs;
}

}  // namespace

// --- Construction -------------------------------------------------------------

CDC::CDC() : impl_(std::make_unique<Impl>()) {}

CDC::~CDC() {
  // Every CDC takes the lock on destruction; erasing a DC that is not in the set does nothing.
  kiv::MutexLock lock(HeapDCsMutex());
  HeapDCs().erase(this);
}

// The source DC is ignored; the memory kind is what allows bitmaps to be selected later.
BOOL CDC::CreateCompatibleDC(CDC* /*dc*/) {
  impl_->kind = Impl::Kind::kMemory;
  impl_->attached = nullptr;
  impl_->origin = CPoint();
  impl_->hasSystemClip = false;
  impl_->ResetState();
  return TRUE;
}

// Returns the DC to kind none with reset state, and always returns TRUE; CreateCompatibleDC can
// make it again.
BOOL CDC::DeleteDC() {
  impl_->kind = Impl::Kind::kNone;
  impl_->attached = nullptr;
  impl_->hasSystemClip = false;
  impl_->ResetState();
  impl_->DestroyCr();
  impl_->temps.clear();
  return TRUE;
}

void CDC::AttachSurface(Surface* surface, POINT origin, const Region* clip) {
  // A null surface detaches; the clip region is copied into the DC.
  impl_->kind = surface != nullptr ? Impl::Kind::kWindow : Impl::Kind::kNone;
  impl_->attached = surface;
  impl_->origin = origin;
  impl_->hasSystemClip = clip != nullptr;
  impl_->systemClip = clip != nullptr ? *clip : Region();
  impl_->ResetState();
}

void CDC::DetachSurface() {
  // Only window-attached DCs are reset; a memory DC is left as it is.
  if (impl_->kind != Impl::Kind::kWindow) return;
  DeleteDC();
}

Surface* CDC::GetTargetSurface() const { return impl_->Target(); }
CPoint CDC::GetSurfaceOrigin() const { return impl_->origin; }

// Reports fixed values of 96 dpi, 32 bits and 1 plane. Resolution comes from the target surface,
// or 0 without one, and unknown indices give 0.
int CDC::GetDeviceCaps(int index) const {
  Surface* s = impl_->Target();
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case HORZRES: return s == nullptr ? 0 : s->Width();
    case VERTRES: return s == nullptr ? 0 : s->Height();
    default: return 0;
  }
}

// --- Objects ------------------------------------------------------------------

// The typed selections go through the generic one; each returns an object
// of its own type, since an object only ever replaces one of its kind.
CPen* CDC::SelectObject(CPen* pen) { return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(pen))); }

CBrush* CDC::SelectObject(CBrush* brush) { return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(brush))); }

CFont* CDC::SelectObject(CFont* font) { return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(font))); }

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(bitmap)));
}

int CDC::SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }

CGdiObject* CDC::SelectObject(CGdiObject* object) {
  // A null or uncreated object changes nothing and returns null.
  if (object == nullptr || !object->IsCreated()) return nullptr;
  const std::shared_ptr<ObjectData>& data = object->Data();
  switch (data->kind) {
    case ObjectKind::kPen: {
      std::shared_ptr<ObjectData> previous = impl_->st.pen;
      impl_->st.pen = std::static_pointer_cast<PenData>(data);
      return impl_->Wrap<CPen>(previous);
    }
    case ObjectKind::kBrush: {
      std::shared_ptr<ObjectData> previous = impl_->st.brush;
      impl_->st.brush = std::static_pointer_cast<BrushData>(data);
      return impl_->Wrap<CBrush>(previous);
    }
    case ObjectKind::kFont: {
      std::shared_ptr<ObjectData> previous = impl_->st.font;
      impl_->st.font = std::static_pointer_cast<FontData>(data);
      return impl_->Wrap<CFont>(previous);
    }
    case ObjectKind::kBitmap: {
      // Bitmaps go only into memory DCs; a window or unmade DC returns null and keeps its target.
      if (impl_->kind != Impl::Kind::kMemory) return nullptr;
      std::shared_ptr<ObjectData> previous = impl_->st.bitmap;
      impl_->SelectBitmap(std::static_pointer_cast<BitmapData>(data));
      return impl_->Wrap<CBitmap>(previous);
    }
    // A region replaces the clip and returns null; ::SelectObject below returns the region's
    // handle instead.
    case ObjectKind::kRgn: {
      CRgn wrapper;
      wrapper.SetData(data);
      SelectClipRgn(&wrapper);
      return nullptr;
    }
  }
  return nullptr;
}

CGdiObject* CDC::SelectStockObject(int index) {
  std::shared_ptr<ObjectData> data = kiv::gdi::StockObject(index);
  if (!data) return nullptr;
  // The wrapper is temporary, but the DC keeps its own reference to the stock data.
  CGdiObject stock;
  stock.SetData(data);
  return SelectObject(&stock);
}

CPen* CDC::GetCurrentPen() { return impl_->Wrap<CPen>(impl_->st.pen); }
CBrush* CDC::GetCurrentBrush() { return impl_->Wrap<CBrush>(impl_->st.brush); }
CFont* CDC::GetCurrentFont() { return impl_->Wrap<CFont>(impl_->st.font); }
CBitmap* CDC::GetCurrentBitmap() { return impl_->Wrap<CBitmap>(impl_->st.bitmap); }

// --- Attributes ---------------------------------------------------------------

COLORREF CDC::SetTextColor(COLORREF color) {
  COLORREF previous = impl_->st.text;
  // The top byte is dropped: 0x02FF0000 is stored as 0x00FF0000.
  impl_->st.text = color & 0xFFFFFF;
  return previous;
}
COLORREF CDC::GetTextColor() const { return impl_->st.text; }

COLORREF CDC::SetBkColor(COLORREF color) {
  COLORREF previous = impl_->st.bk;
  impl_->st.bk = color & 0xFFFFFF;
  return previous;
}
COLORREF CDC::GetBkColor() const { return impl_->st.bk; }

int CDC::SetBkMode(int mode) {
  // An unknown mode returns 0 and leaves the state unchanged; the other Set*Mode calls below
  // follow the same rule.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int previous = impl_->st.bkMode;
  impl_->st.bkMode = mode;
  return previous;
}
int CDC::GetBkMode() const { return impl_->st.bkMode; }

int CDC::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  int previous = impl_->st.rop2;
  impl_->st.rop2 = mode;
  return previous;
}
int CDC::GetROP2() const { return impl_->st.rop2; }

int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int previous = impl_->st.stretch;
  impl_->st.stretch = mode;
  return previous;
}
int CDC::GetStretchBltMode() const { return impl_->st.stretch; }

int CDC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int previous = impl_->st.polyFill;
  impl_->st.polyFill = mode;
  return previous;
}
int CDC::GetPolyFillMode() const { return impl_->st.polyFill; }

UINT CDC::SetTextAlign(UINT align) {
  UINT previous = impl_->st.align;
  // Any value is stored, with no check.
  impl_->st.align = align;
  return previous;
}
UINT CDC::GetTextAlign() const { return impl_->st.align; }

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint previous = impl_->st.viewport;
  impl_->st.viewport = CPoint(x, y);
  return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  CPoint previous = impl_->st.viewport;
  impl_->st.viewport.Offset(dx, dy);
  return previous;
}

CPoint CDC::GetViewportOrg() const { return impl_->st.viewport; }

int CDC::SaveDC() {
  impl_->saved.push_back(impl_->st);
  // Returns the new depth as the level: the first SaveDC returns 1.
  return static_cast<int>(impl_->saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
  int count = static_cast<int>(impl_->saved.size());
  // Negative levels count from the top: with 3 saved, -1 is level 3 and -3 is level 1. Restoring a
  // level pops it and everything above it.
  int level = savedDC < 0 ? count + 1 + savedDC : savedDC;
  if (level < 1 || level > count) return FALSE;
  impl_->st = impl_->saved[level - 1];
  impl_->saved.resize(level - 1);
  // The whole state, clip included, was replaced, so the cached clip is stale.
  impl_->InvalidateClip();
  return TRUE;
}

// --- Clipping -----------------------------------------------------------------

int CDC::SelectClipRgn(CRgn* rgn) {
  if (rgn == nullptr) {
    // A null region removes the DC's own clip.
    impl_->st.hasClip = false;
    impl_->st.clip = Region();
  } else {
    // An uncreated region returns ERROR and keeps the current clip.
    if (!rgn->IsCreated()) return ERROR;
    impl_->st.hasClip = true;
    impl_->st.clip = rgn->GetRegion();
  }
  impl_->InvalidateClip();
  return impl_->ClipS().Kind();
}

int CDC::SelectClipRgn(CRgn* rgn, int mode) {
  // Other modes combine the region with ClipBase; an unknown mode returns ERROR.
  if (mode == RGN_COPY) return SelectClipRgn(rgn);
  if (rgn == nullptr || !rgn->IsCreated() || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
  impl_->st.clip = impl_->ClipBase().Combine(rgn->GetRegion(), mode);
  impl_->st.hasClip = true;
  impl_->InvalidateClip();
  return impl_->ClipS().Kind();
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  CPoint vp = impl_->st.viewport;
  // The logical rect is moved by the viewport origin: with viewport (10,5), (0,0,20,20) becomes
  // (10,5,30,25).
  Region r = Region::FromRect(left + vp.x, top + vp.y, right + vp.x, bottom + vp.y);
  impl_->st.clip = impl_->ClipBase().Intersect(r);
  impl_->st.hasClip = true;
  impl_->InvalidateClip();
  return impl_->ClipS().Kind();
}

int CDC::IntersectClipRect(const RECT* rect) {
  if (rect == nullptr) return ERROR;
  return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  CPoint vp = impl_->st.viewport;
  Region r = Region::FromRect(left + vp.x, top + vp.y, right + vp.x, bottom + vp.y);
  impl_->st.clip = impl_->ClipBase().Subtract(r);
  impl_->st.hasClip = true;
  impl_->InvalidateClip();
  return impl_->ClipS().Kind();
}

int CDC::ExcludeClipRect(const RECT* rect) {
  if (rect == nullptr) return ERROR;
  return ExcludeClipRect(rect->left, rect->top, rect->right, rect->bottom);
}

int CDC::GetClipBox(RECT* rect) const {
  const Region& clip = impl_->ClipS();
  CRect box = clip.Bounds();
  // The bounds are shifted back by Off into the caller's coordinates; an empty clip is reported
  // unshifted.
  if (!clip.IsEmpty()) {
    CPoint off = impl_->Off();
    box.OffsetRect(-off.x, -off.y);
  }
  if (rect != nullptr) *rect = box;
  return clip.Kind();
}

BOOL CDC::PtVisible(int x, int y) const {
  CPoint off = impl_->Off();
  // The point is shifted by Off to match the clip's coordinates.
  return impl_->ClipS().Contains(x + off.x, y + off.y);
}

BOOL CDC::RectVisible(const RECT* rect) const {
  if (rect == nullptr) return FALSE;
  CRect r(*rect);
  // Normalized so that a reversed rect is still tested.
  r.NormalizeRect();
  CPoint off = impl_->Off();
  r.OffsetRect(off.x, off.y);
  return impl_->ClipS().Intersects(r);
}

// --- Win32 functions on handles -----------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
  // The CDC is heap-allocated and recorded, so ::DeleteDC can free it.
  auto* memory = new CDC();
  memory->CreateCompatibleDC(CDC::FromHandle(dc));
  kiv::MutexLock lock(HeapDCsMutex());
  HeapDCs().insert(memory);
  return memory->GetSafeHdc();
}

BOOL DeleteDC(HDC dc) {
  CDC* object = CDC::FromHandle(dc);
  // An unknown handle returns FALSE.
  if (object == nullptr) return FALSE;
  bool onHeap;
  {
    kiv::MutexLock lock(HeapDCsMutex());
    onHeap = HeapDCs().count(object) != 0;
  }
  if (onHeap) {
    delete object;  // the destructor leaves the set
    return TRUE;
  }
  // A DC not made by ::CreateCompatibleDC is only reset, never freed.
  return object->DeleteDC();
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  CDC* target = CDC::FromHandle(dc);
  std::shared_ptr<ObjectData> data = kiv::gdi::SharedFromHandle(object);
  if (target == nullptr || !data) return nullptr;
  // Through a short-lived wrapper; the DC keeps its own reference.
  CGdiObject wrapper;
  wrapper.SetData(data);
  CGdiObject* previous = target->SelectObject(&wrapper);
  if (data->kind == ObjectKind::kRgn) return object;
  // Returns the handle of the wrapper from Wrap, or null when nothing was replaced or selection
  // failed.
  return previous != nullptr ? previous->GetSafeHandle() : nullptr;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  CDC* target = CDC::FromHandle(dc);
  if (target == nullptr) return FALSE;
  // An unknown source handle is passed on as null.
  return target->BitBlt(x, y, width, height, CDC::FromHandle(source), xSrc, ySrc, rop);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  CDC* target = CDC::FromHandle(dc);
  if (target == nullptr) return FALSE;
  return target->StretchBlt(x, y, width, height, CDC::FromHandle(source), xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int count, SIZE* size) {
  CDC* target = CDC::FromHandle(dc);
  if (target == nullptr || size == nullptr) return FALSE;
  *size = target->GetTextExtent(text, count);
  return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  CDC* target = CDC::FromHandle(dc);
  std::shared_ptr<ObjectData> data = kiv::gdi::SharedFromHandle(brush);
  // Only brush handles are accepted; anything else returns 0.
  if (target == nullptr || rect == nullptr || !data || data->kind != ObjectKind::kBrush) return 0;
  CBrush wrapper;
  wrapper.SetData(data);
  target->FillRect(rect, &wrapper);
  return 1;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  CDC* target = CDC::FromHandle(dc);
  if (target == nullptr) return FALSE;
  return target->DrawIcon(x, y, icon);
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
  std::shared_ptr<ObjectData> data = kiv::gdi::SharedFromHandle(object);
  if (!data) return 0;
  switch (data->kind) {
    case ObjectKind::kBitmap: {
      // A null buffer asks for the needed size; a buffer that is too small returns 0.
      if (buffer == nullptr) return sizeof(BITMAP);
      if (size < static_cast<int>(sizeof(BITMAP))) return 0;
      CBitmap w;
      w.SetData(data);
      return w.GetBitmap(static_cast<BITMAP*>(buffer));
    }
    case ObjectKind::kPen: {
      if (buffer == nullptr) return sizeof(LOGPEN);
      if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
      CPen w;
      w.SetData(data);
      return w.GetLogPen(static_cast<LOGPEN*>(buffer));
    }
    case ObjectKind::kBrush: {
      if (buffer == nullptr) return sizeof(LOGBRUSH);
      if (size < static_cast<int>(sizeof(LOGBRUSH))) return 0;
      CBrush w;
      w.SetData(data);
      return w.GetLogBrush(static_cast<LOGBRUSH*>(buffer));
    }
    case ObjectKind::kFont: {
      if (buffer == nullptr) return sizeof(LOGFONT);
      if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
      CFont w;
      w.SetData(data);
      return w.GetLogFont(static_cast<LOGFONT*>(buffer));
    }
    default: return 0;
  }
}
