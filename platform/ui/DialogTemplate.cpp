// Dialog units, and finding a template by id.
#include "platform/ui/DialogTemplate.h"

#include <map>
#include <memory>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Resources.h"
#include "platform/sys/ThreadSafety.h"

namespace kiv {
namespace ui {

namespace {

kiv::Mutex g_registryMutex;
std::map<UINT, std::shared_ptr<const DialogTemplate>>& Registry() KIV_REQUIRES(g_registryMutex) {
  static std::map<UINT, std::shared_ptr<const DialogTemplate>> registry;
  return registry;
}

// Rounds value*mul/div to the nearest integer, halves away from zero, with the product taken in 64
// bits so it cannot overflow int. Example: MulDivRound(-3, 7, 4) gives v = -21, then (21 + 2) / 4
// = 5, so -5.
int MulDivRound(int value, int mul, int div) {
  long long v = static_cast<long long>(value) * mul;
  return static_cast<int>(v >= 0 ? (v + div / 2) / div : -((-v + div / 2) / div));
}

}  // namespace

// The text extent of the 52 letters is halved per letter and rounded: an extent of 390 gives 390 /
// 26 = 15, (15 + 1) / 2 = 8, the average 7.5 rounded up. Both values are kept at least 1 so later
// divisions by them stay defined.
CSize DialogBaseUnits(const std::string& fontFace, int pointSize) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CFont font;
  font.CreatePointFont(pointSize * 10, fontFace.c_str());
  kiv::gdi::ScopedSelect select(dc, &font);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  CSize extent = dc.GetTextExtent(kAlphabet, 52);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  int cx = (extent.cx / 26 + 1) / 2;  // the average width, rounded
  int cy = tm.tmHeight > 0 ? tm.tmHeight : extent.cy;
  if (cx < 1) cx = 1;
  if (cy < 1) cy = 1;
  return CSize(cx, cy);
}

// Horizontal values are scaled by base.cx / 4 and vertical ones by base.cy / 8. Example: base (7,
// 15) and left 10 give 70 / 4 = 17.5, which rounds to 18.
CRect DialogUnitsToPixels(const CRect& units, CSize base) {
  return CRect(MulDivRound(units.left, base.cx, 4), MulDivRound(units.top, base.cy, 8),
               MulDivRound(units.right, base.cx, 4), MulDivRound(units.bottom, base.cy, 8));
}

void RegisterDialogTemplate(UINT id, DialogTemplate tmpl) {
  kiv::MutexLock lock(g_registryMutex);
  Registry()[id] = std::make_shared<const DialogTemplate>(std::move(tmpl));
}

// The installed resource table is asked first, so its template wins over a registered one with the
// same id; the registry lock is taken only for the fallback.
std::shared_ptr<const DialogTemplate> FindDialogTemplate(UINT id) {
  if (const gdi::ResourceTable* table = gdi::GetResourceTable()) {
    if (auto tmpl = table->LoadDialogTemplate(id)) return tmpl;
  }
  kiv::MutexLock lock(g_registryMutex);
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace ui
}  // namespace kiv
