// CKivDesk_List_Zhuli: a main-force ranking, the stocks with the highest
// (direction 0, "Kiv_List_Zhuli_Down") or lowest (direction -1,
// "Kiv_List_Zhuli_Up") net-inflow share over 1, 5, 10 or 20 days, in the
// servers' order, with a share bar in its last column. The main-force
// page (CKivDesk_Wnd_Zhuli) makes both and picks the period with its tabs.
//
// Each direction and period has its own cache file (ZhuliFileName): the
// data type 20000032 as its lead word (another is deleted), then the reply.
// A period switch shows that period's file at once and asks for its
// ranking. The period is the list's key (ListBase): a reply asked for
// another period than the one shown is dropped, neither shown nor written
// to any file, so a slow 1-day reply never lands in the 10-day list.
//
// Ownership: the page creates the window and destroys it before deleting
// the object (the destructor destroys it too). Threads: OnReply on the
// network I/O thread under the list's lock; the rest on the UI thread.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"
#include "requests/RequestWindows.h"

class CKivDesk_List_Zhuli : public kiv::ListBase, public kiv::FlowListWindow {
 public:
  enum Column { kNumber, kCode, kName, kPrice, kChange, kShare, kColumns };

  // direction: 0 inflow, negative outflow.
  CKivDesk_List_Zhuli(const kiv::ListServices& services, int16_t direction);
  ~CKivDesk_List_Zhuli() override;

  // FlowListWindow
  int16_t Direction() const override { return direction_; }
  int16_t PeriodSelector() const override { return static_cast<int16_t>(Key()); }

  // The period index (0..3) shown from now on (ApplyPeriod then shows its
  // rows); set by the page. Replies asked for another period are dropped.
  void SetPeriod(int period) { SetKey(period); }
  int Period() const { return Key(); }
  // Shows the period set: its caption, its file, then its ranking asked
  // for.
  void ApplyPeriod();

 protected:
  // A reply (or the cached one) for the period asked.
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t period) const override;
  void SetUpColumns() override;
  void Request() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;

 private:
  const int16_t direction_;
  CFont barFont_;
};
