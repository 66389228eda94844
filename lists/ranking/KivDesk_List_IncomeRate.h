// CKivDesk_List_IncomeRate: the return-rate ranking of one period (the
// year, the half year or the quarter; IncomeRateRowCells.h), one of three
// lists side by side on the pool page. It asks once a minute while shown
// and keeps its last reply in the period's file (year.data, Halfyear.data,
// season.data); a file of 73 bytes or less is left alone.
//
// Ownership: the pool page owns it. Threads: OnReply on the network I/O
// thread (and on a worker for the cached rows); the rest is the UI
// thread's.
#pragma once

#include <cstdint>

#include "lists/common/ListBase.h"

class CKivDesk_List_IncomeRate final : public kiv::ListBase, public kiv::KindListWindow {
 public:
  // slot: the list's place, 0 to 2 from the left (quarter, half year, year).
  CKivDesk_List_IncomeRate(const kiv::ListServices& services, int slot);
  ~CKivDesk_List_IncomeRate() override;

  // KindListWindow: the slot; the request asks for its period.
  int32_t ListKind() const override { return slot_; }
  int Period() const;

 protected:
  bool OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t& extra, int32_t asked) override;
  void SetUpColumns() override;
  void Request() override;

 private:
  const int slot_;
};
