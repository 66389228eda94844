// The progress bar.
#include "platform/ui/ProgressCtrl.h"

#include <algorithm>

namespace {
// Bar colour used while bar_ is CLR_DEFAULT.
constexpr COLORREF kDefaultBar = RGB(0x3C, 0x8C, 0xDC);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // WS_CHILD is always added to the given style.
  return CWnd::Create("msctls_progress32", "", style | WS_CHILD, rect, parent, id);
}

// Casts away const so the const getters can send messages to the window.
static CProgressCtrl* Self(const CProgressCtrl* p) { return const_cast<CProgressCtrl*>(p); }

// The two shorts are packed into lParam's low and high words; the handler sign-extends them back,
// so a lower end of -5 survives.
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
// lower goes in wParam and upper in lParam, and both are read back as signed ints.
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  PBRANGE range;
  // Filled in by the PBM_GETRANGE case of DefWindowProc.
  Self(this)->SendMessage(PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
  lower = range.iLow;
  upper = range.iHigh;
}
int CProgressCtrl::GetPos() const { return static_cast<int>(Self(this)->SendMessage(PBM_GETPOS)); }
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
int CProgressCtrl::OffsetPos(int delta) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
COLORREF CProgressCtrl::SetBarColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(PBM_SETBARCOLOR, 0, static_cast<LPARAM>(color)));
}
COLORREF CProgressCtrl::SetBkColor(COLORREF color) {
  return static_cast<COLORREF>(SendMessage(PBM_SETBKCOLOR, 0, static_cast<LPARAM>(color)));
}

// Needs lower_ <= upper_, which the range handler keeps.
int CProgressCtrl::Clamp(int pos) const { return std::max(lower_, std::min(upper_, pos)); }

LRESULT CProgressCtrl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Repaints only when the position moved, and returns the old position, which the set, offset and
  // step messages report.
  auto changed = [&](int old) {
    if (old != pos_) Invalidate();
    return static_cast<LRESULT>(old);
  };
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The previous range comes back packed in two 16-bit words, even after a 32-bit set.
      LRESULT old = MAKELONG(static_cast<WORD>(lower_), static_cast<WORD>(upper_));
      if (msg == PBM_SETRANGE) {
        lower_ = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        upper_ = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
      } else {
        lower_ = static_cast<int>(static_cast<intptr_t>(wParam));
        upper_ = static_cast<int>(lParam);
      }
      // An empty or inverted range holds one position.
      if (upper_ < lower_) upper_ = lower_;
      // A position outside the new range moves to its nearer end: pos 80 with range 0..50 becomes
      // 50.
      pos_ = Clamp(pos_);
      Invalidate();
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
        range->iLow = lower_;
        range->iHigh = upper_;
      }
      // A nonzero wParam asks for the lower end, zero for the upper.
      return wParam ? lower_ : upper_;
    }
    case PBM_SETPOS: {
      int old = pos_;
      pos_ = Clamp(static_cast<int>(static_cast<intptr_t>(wParam)));
      return changed(old);
    }
    case PBM_DELTAPOS: {
      int old = pos_;
      // The sum is clamped, not wrapped: pos 95 plus 10 in 0..100 gives 100.
      pos_ = Clamp(pos_ + static_cast<int>(static_cast<intptr_t>(wParam)));
      return changed(old);
    }
    case PBM_SETSTEP: {
      int old = step_;
      step_ = static_cast<int>(static_cast<intptr_t>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      int old = pos_;
      // 64-bit, so pos plus step cannot overflow an int.
      long long next = static_cast<long long>(pos_) + step_;
      long long span = static_cast<long long>(upper_) - lower_;
      if (span <= 0) {
        // A single-position range.
        pos_ = lower_;
      } else if (next > upper_) {
        // Wraps around: range 0..100, pos 95 and step 10 give next 105 and pos 0 + 5 % 100 = 5. A
        // step of -10 from pos 3 gives next -7 and pos 100 - 7 = 93.
        pos_ = static_cast<int>(lower_ + (next - upper_) % span);
      } else if (next < lower_) {
        pos_ = static_cast<int>(upper_ - (lower_ - next) % span);
      } else {
        pos_ = static_cast<int>(next);
      }
      return changed(old);
    }
    case PBM_GETPOS: return pos_;
    case PBM_SETBARCOLOR: {
      COLORREF old = bar_;
      bar_ = static_cast<COLORREF>(lParam);
      Invalidate();
      return static_cast<LRESULT>(old);
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = back_;
      back_ = static_cast<COLORREF>(lParam);
      Invalidate();
      return static_cast<LRESULT>(old);
    }
    default: return CUiControl::DefWindowProc(msg, wParam, lParam);
  }
}

void CProgressCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // A CLR_DEFAULT background uses the edit background colour.
  dc.FillSolidRect(&client, back_ == CLR_DEFAULT ? kiv::ui::kEditBack : back_);
  long long span = static_cast<long long>(upper_) - lower_;
  // A single-position range shows only the background.
  if (span <= 0) return;
  // The filled width is in proportion: pos 25 in 0..100 over 200 pixels fills 50; the product is
  // taken in 64 bits.
  int filled = static_cast<int>((static_cast<long long>(pos_) - lower_) * client.Width() / span);
  if (filled > 0) dc.FillSolidRect(0, 0, filled, client.Height(), bar_ == CLR_DEFAULT ? kDefaultBar : bar_);
}
