// CKivDesk_List_Zhuli: a main-force ranking, the stocks with the highest
// (direction 0, "Kiv_List_Zhuli_Down") or lowest (direction -1,
// "Kiv_List_Zhuli_Up") net-inflow share over 1, 5, 10 or 20 days, in the
// servers' order, with a share bar in its last column. The main-force
// page (CKivDesk_Wnd_Zhuli) makes both and picks the period with its tabs.
//
// Each direction and period has its own cache file (ZhuliFileName): the
// data type 20000032 as its lead word (another is deleted), then the reply.
// A period switch shows that period's file at once and asks for its
// ranking. Every reply carries the period it was asked for, and one asked
// for another period than the one shown is dropped, neither shown nor
// written to any file, so a slow 1-day reply never lands in the 10-day
// list. (The key, not a request count: a request refused as a duplicate
// of one still out leaves that one's reply to fill the list.)
//
// Ownership: the page creates the window and destroys it before deleting
// the object (the destructor destroys it too). Threads: OnPacket and the
// reply handler on the network I/O thread under the list's lock; the rest
// on the UI thread.
#pragma once

#include <atomic>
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
  int16_t PeriodSelector() const override { return static_cast<int16_t>(period_.load()); }

  // The period index (0..3) shown from now on (ApplyPeriod then shows its
  // rows); set by the page. Replies asked for another period are dropped.
  void SetPeriod(int period) { period_ = period; }
  int Period() const { return period_.load(); }
  // Shows the period set: its caption, its file, then its ranking asked
  // for.
  void ApplyPeriod();

  // Bound to the window's token with the period asked.
  PacketHandler ReplyHandler() override;
  // A reply (or the cached one) for the period now shown.
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) override;

  // Replies dropped because the period changed since they were asked.
  int LateReplies() const { return lateReplies_.load(); }

 protected:
  void SetUpColumns() override;
  void Request() override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                BOOL selected) override;

 private:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int period);
  void LoadPeriodCache();

  const int16_t direction_;
  // The period shown; a reply is checked against it inside the fill.
  std::atomic<int> period_{0};
  std::atomic<int> lateReplies_{0};
  CFont barFont_;
};
