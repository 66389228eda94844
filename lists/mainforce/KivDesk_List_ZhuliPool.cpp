/*
 * Fills a main-force pool list from replies of either pool type. The key holds the pool's data
 * type and picks the cache file through CacheOf. Refresh loads that file, requests the pool and
 * restarts the refresh timer. OnReply turns each decoded row into six percent cells and stores the
 * reply under the type asked. DrawCell draws bars in the four share columns.
 */
#include "lists/mainforce/KivDesk_List_ZhuliPool.h"

#include <array>
#include <vector>

#include "lists/ListIds.h"
#include "lists/mainforce/MainForceBarCell.h"
#include "lists/mainforce/MainForceFill.h"
#include "lists/model/ListCacheFile.h"
#include "lists/model/MainForceLists.h"
#include "lists/model/MainForceRows.h"
#include "net/DataTypes.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;

namespace {

// Both pool types pass, so a reply of either pool reaches the Late check, which drops the one not
// shown.
bool IsPoolType(uint32_t type) { return type == DT_ZHULI_POOL_IN || type == DT_ZHULI_POOL_OUT; }

}  // namespace

CKivDesk_List_ZhuliPool::CKivDesk_List_ZhuliPool(const ListServices& services)
    : ListBase(services, kZhuliRefreshTimer, kZhuliRefreshMs) {
  // Starts on the accumulating pool until the page sets a type.
  SetKey(static_cast<int32_t>(DT_ZHULI_POOL_IN));
}

CKivDesk_List_ZhuliPool::~CKivDesk_List_ZhuliPool() { DestroyWindow(); }

void CKivDesk_List_ZhuliPool::SetUpColumns() {
  SetColumns(
      {" ", "代码", "名称", "涨幅", "20日涨幅", "净流入占比", "5日净流入占比", "10日净流入占比", "20日净流入占比"}, 3);
}

ListBase::ListCache CKivDesk_List_ZhuliPool::CacheOf(int32_t dataType) const {
  ListCache cache;
  // A data type without a file name leaves the cache default, so nothing is loaded or stored.
  if (const char* name = ZhuliPoolFileName(dataType)) {
    cache.file = ListCacheFile(Services().dataFolder + "/" + name,
                               ListCacheLayout::DataType(static_cast<uint32_t>(dataType), ListCacheForeign::kDelete));
    cache.dataType = static_cast<uint32_t>(dataType);
  }
  return cache;
}

void CKivDesk_List_ZhuliPool::Request() { RequestZhuliPoolList(this, *Services().net); }

int CKivDesk_List_ZhuliPool::OnCreate(LPCREATESTRUCT cs) {
  SetFontIndirect(&UiTheme().lfNormal);
  return ListBase::OnCreate(cs);
}

void CKivDesk_List_ZhuliPool::Refresh() {
  // Same order as the ranking list: stop the timer, load the file, request, then set the timer so
  // the next refresh is counted from this request.
  KillTimer(kZhuliRefreshTimer);
  // The stored pool before the request goes out, so it never covers a
  // reply.
  LoadCache();
  Request();
  SetTimer(kZhuliRefreshTimer, kZhuliRefreshMs);
}

bool CKivDesk_List_ZhuliPool::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  if (!IsPoolType(type)) return true;
  std::vector<PoolRow> rows;
  // An undecodable reply returns false before the list is touched.
  if (!DecodePoolRows(payload, rows)) return false;
  {
    KivListFill fill(this);
    // A reply for the pool no longer shown is dropped here, neither filled nor stored.
    if (Late(asked)) return true;
    FillMainForceRows(fill, GetRowCount(), rows, [this](const PoolRow& row, int r) {
      // Today's change comes in percent x 10000 here, the rest x 100.
      const double values[] = {row.change / 10000.0,  row.change20 / 100.0,  row.shares[0] / 100.0,
                               row.shares[1] / 100.0, row.shares[2] / 100.0, row.shares[3] / 100.0};
      std::array<KivListCell, kColumns> cells;
      cells[kNumber] = ListNumberCell(r + 1, row.stock);
      cells[kCode] = CodeCell(row.stock);
      cells[kName] = NameCell(row.name, kMainForceNameBytes, row.stock);
      // Columns kChange through kShare20 take the values in order: column 3 gets values[0] and
      // column 8 gets values[5]. A change of 25300 shows as 2.53%, and a share of 1250 shows as
      // 12.50%.
      for (int c = kChange; c < kColumns; ++c) {
        const double v = values[c - kChange];
        cells[static_cast<size_t>(c)] = ListFloatCell(static_cast<float>(v), "%.2f%%", ListChangeColour(v), row.stock);
      }
      return cells;
    });
  }
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_ZhuliPool::DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                                       BOOL selected) {
  // Every column from kShare1 on tries the bar, and falls back to text when no bar is drawn.
  if (col >= kShare1 && DrawMainForceShareCell(dc, rect, cell, evenRow, selected, barFont_)) return;
  CKivListCtrl::DrawCell(dc, orderPos, col, rect, cell, evenRow, selected);
}
