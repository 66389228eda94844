// CKivDesk_List_ZhuliPool: one of the two main-force pools, the stocks the
// main force is accumulating ("主力吸筹", data type 20000031) or
// distributing ("主力吐货", 20000048), with today's and the 20-day change
// and share bars of the net-inflow share over 1, 5, 10 and 20 days, in the
// servers' order. The main-force page makes one ("Kiv_List_Zhuli_Pool")
// and sets its data type from its tabs.
//
// Each pool has its cache file (ZhuliPoolFileName): the data type as its
// lead word (another is deleted), then the reply. A pool switch shows the
// new pool's file at once and asks for it. The pool's data type is the
// list's key (ListBase): a reply asked for the other pool than the one
// shown is dropped, neither shown nor written.
//
// Ownership and threads: as CKivDesk_List_Zhuli.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"
#include "requests/RequestWindows.h"

class CKivDesk_List_ZhuliPool : public kiv::ListBase, public kiv::KindListWindow {
 public:
  enum Column { kNumber, kCode, kName, kChange, kChange20, kShare1, kShare5, kShare10, kShare20, kColumns };

  explicit CKivDesk_List_ZhuliPool(const kiv::ListServices& services);
  ~CKivDesk_List_ZhuliPool() override;

  // KindListWindow: the pool's data type.
  int32_t ListKind() const override { return Key(); }

  // The pool shown from now on (20000031 or 20000048; Refresh then shows
  // its rows); set by the page. Replies asked for the other are dropped.
  void SetDataType(int32_t dataType) { SetKey(dataType); }
  // Shows the pool set: its file, then its rows asked for.
  void Refresh();

 protected:
  // A reply (or the cached one) for the pool asked.
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  ListCache CacheOf(int32_t dataType) const override;
  void SetUpColumns() override;
  void Request() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;

 private:
  CFont barFont_;
};
