/*
 * Runs one of three return-rate lists. Each list is fixed to a slot, and the slot picks its
 * period, its timer id and its cache file at construction. Requested replies and cached rows both
 * reach OnReply, which builds each row with IncomeRateRowCells, colours only the slot's period,
 * and then stores the reply in the period's file.
 */
#include "lists/ranking/KivDesk_List_IncomeRate.h"

#include <algorithm>

#include "data/CachePath.h"
#include "lists/ListIds.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/IncomeRateRowCells.h"
#include "requests/RequestProcedures.h"

using namespace kiv;

namespace {

// A file this short holds no rows worth showing; the next reply replaces it.
constexpr size_t kIncomeRateCacheMinimum = 74;
constexpr uint32_t kMaxIncomeRateRows = 20000;

// The period serves as the id for the cache path; a file whose lead word is not DT_INCOME_RATE is
// deleted.
ListCacheFile IncomeRateFile(int period) {
  StockId id = static_cast<StockId>(period);
  return ListCacheFile(CachePathOf(&id, DT_INCOME_RATE),
                       ListCacheLayout::DataType(DT_INCOME_RATE, ListCacheForeign::kDelete, kIncomeRateCacheMinimum));
}

}  // namespace

// A slot outside 0..2 is clamped, so slot 5 acts as slot 2 (period 0, the year). The three slots
// get timer ids kIncomeRateListTimer to kIncomeRateListTimer + 2, so their timers do not collide.
CKivDesk_List_IncomeRate::CKivDesk_List_IncomeRate(const ListServices& services, int slot)
    : ListBase(services, kIncomeRateListTimer + static_cast<UINT_PTR>(std::clamp(slot, 0, 2)), kIncomeRateListPeriodMs),
      slot_(std::clamp(slot, 0, 2)) {
  // The period never changes, so the file is set once here rather than per key.
  UseCacheFile(IncomeRateFile(Period()), DT_INCOME_RATE);
}

CKivDesk_List_IncomeRate::~CKivDesk_List_IncomeRate() { DestroyWindow(); }

int CKivDesk_List_IncomeRate::Period() const { return IncomeRatePeriodOfSlot(slot_); }

void CKivDesk_List_IncomeRate::SetUpColumns() {
  SetColumns({kIncomeRateCaptions[0], kIncomeRateCaptions[1], kIncomeRateCaptions[2], kIncomeRateCaptions[3],
              kIncomeRateCaptions[4], kIncomeRateCaptions[5]},
             3);
  SetAutoFitColumns(TRUE);
  // Three of these lists share the page's width: their six columns fit it
  // rather than scroll a few pixels under the vertical bar.
  SetFitsWidth(true);
}

void CKivDesk_List_IncomeRate::Request() { RequestIncomeRateList(this, *Services().net); }

bool CKivDesk_List_IncomeRate::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  if (type != DT_INCOME_RATE) return true;
  KivNetPack group;
  if (!payload.GetPack(group, GROUP_INCOME_RATE_ROWS, 0)) return false;
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxIncomeRateRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;  // overtaken cached rows
    if (rows > 0) {
      fill.SetRowCount(rows);
      IncomeRateRow cells;
      for (int r = 0; r < rows; ++r) {
        IncomeRateRowCells(group, r, Period(), Services().watchList, cells);
        fill.SetRow(r, cells);
      }
      fill.Resort();
    }
  }
  StoreCache(payload, asked);
  return true;
}
