// CKivDesk_List_ZhuliPool: one of the two main-force pools, the stocks the
// main force is accumulating ("主力吸筹", data type 20000031) or
// distributing ("主力吐货", 20000048), with today's and the 20-day change
// and share bars of the net-inflow share over 1, 5, 10 and 20 days, in the
// servers' order. The main-force page makes one ("Kiv_List_Zhuli_Pool")
// and sets its data type from its tabs.
//
// Each pool has its cache file (ZhuliPoolFileName): the data type as its
// lead word (another is deleted), then the reply. A pool switch shows the
// new pool's file at once and asks for it; a reply asked for the other
// pool than the one shown is dropped, neither shown nor written.
//
// Ownership and threads: as CKivDesk_List_Zhuli.
#pragma once

#include <atomic>
#include <cstdint>

#include "lists/common/ListBase.h"
#include "requests/RequestWindows.h"

class CKivDesk_List_ZhuliPool : public kiv::ListBase, public kiv::KindListWindow {
 public:
  enum Column { kNumber, kCode, kName, kChange, kChange20, kShare1, kShare5, kShare10, kShare20, kColumns };

  explicit CKivDesk_List_ZhuliPool(const kiv::ListServices& services);
  ~CKivDesk_List_ZhuliPool() override;

  // KindListWindow: the pool's data type.
  int32_t ListKind() const override { return dataType_.load(); }

  // The pool shown from now on (20000031 or 20000048; Refresh then shows
  // its rows); set by the page. Replies asked for the other are dropped.
  void SetDataType(int32_t dataType) { dataType_ = dataType; }
  // Shows the pool set: its file, then its rows asked for.
  void Refresh();

  PacketHandler ReplyHandler() override;
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) override;

  int LateReplies() const { return lateReplies_.load(); }

 protected:
  void SetUpColumns() override;
  void Request() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;

 private:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t dataType);
  void LoadPoolCache();

  // The pool shown; a reply is checked against it inside the fill.
  std::atomic<int32_t> dataType_;
  std::atomic<int> lateReplies_{0};
  CFont barFont_;
};
