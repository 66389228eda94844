/*
 * Fills a main-force ranking list from DT_ZHULI replies. The period key picks the cache file
 * through CacheOf. ApplyPeriod retitles the change column, loads that file and requests fresh
 * rows. OnReply decodes the rows, fills the cells inside a KivListFill and stores the raw reply
 * under the period asked. DrawCell swaps in a bar drawing for the share column.
 */
#include "lists/mainforce/KivDesk_List_Zhuli.h"

#include <algorithm>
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

// Shares at or below this (percent) are shown as "--".
constexpr double kNoShare = -99.0;

// Every direction and period uses this one layout; only the file name differs.
ListCacheLayout ZhuliLayout() { return ListCacheLayout::DataType(DT_ZHULI, ListCacheForeign::kDelete); }

}  // namespace

CKivDesk_List_Zhuli::CKivDesk_List_Zhuli(const ListServices& services, int16_t direction)
    : ListBase(services, kZhuliRefreshTimer, kZhuliRefreshMs),
      direction_(direction < 0 ? kZhuliOutflow : kZhuliInflow) {}

CKivDesk_List_Zhuli::~CKivDesk_List_Zhuli() { DestroyWindow(); }

void CKivDesk_List_Zhuli::SetUpColumns() {
  SetColumns({" ", "代码", "名称", "现价", ZhuliChangeCaption(Period()), "净流入占比"}, 3);
}

ListBase::ListCache CKivDesk_List_Zhuli::CacheOf(int32_t period) const {
  ListCache cache;
  if (const char* name = ZhuliFileName(direction_, period)) {
    cache.file = ListCacheFile(Services().dataFolder + "/" + name, ZhuliLayout());
    cache.dataType = DT_ZHULI;
  }
  return cache;
}

void CKivDesk_List_Zhuli::Request() { RequestZhuliList(this, *Services().net); }

int CKivDesk_List_Zhuli::OnCreate(LPCREATESTRUCT cs) {
  SetFontIndirect(&UiTheme().lfNormal);
  return ListBase::OnCreate(cs);
}

void CKivDesk_List_Zhuli::ApplyPeriod() {
  // The timer is stopped and set again after the request, so the next refresh is counted from this
  // request.
  KillTimer(kZhuliRefreshTimer);
  SetColumn(kChange, ListHeaderCell(ZhuliChangeCaption(Period())));
  // The stored ranking before the request goes out, so it never covers a
  // reply.
  LoadCache();
  Request();
  SetTimer(kZhuliRefreshTimer, kZhuliRefreshMs);
}

bool CKivDesk_List_Zhuli::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  // Other data types are not failures: true, with nothing shown.
  if (type != DT_ZHULI) return true;
  // Decoded outside the lock: the paint waits only for the cells.
  std::vector<FlowRow> rows;
  // A reply that does not decode returns false and leaves the list as it was.
  if (!DecodeFlowRows(payload, rows)) return false;
  {
    KivListFill fill(this);
    // Checked inside the fill, so a period switch between request and reply drops the reply before
    // any cell changes.
    if (Late(asked)) return true;
    FillMainForceRows(fill, GetRowCount(), rows, [this](const FlowRow& row, int r) {
      const double change = row.change / 100.0;  // percent
      const double share = row.share / 100.0;    // percent
      const COLORREF colour = ListChangeColour(change);
      std::array<KivListCell, kColumns> cells;
      cells[kNumber] = ListNumberCell(r + 1, row.stock);
      cells[kCode] = CodeCell(row.stock);
      cells[kName] = NameCell(row.name, kMainForceNameBytes, row.stock);
      // Price comes in ten-thousandths: 123400 shows as 12.34.
      cells[kPrice] = ListFloatCell(static_cast<float>(row.price / 10000.0), "%.2f", colour, row.stock);
      cells[kChange] = ListFloatCell(static_cast<float>(change), "%.2f%%", colour, row.stock);
      // Shares come in hundredths of a percent: -9900 gives -99.00, at the kNoShare bound, and
      // shows as missing; 1250 shows as 12.50%.
      cells[kShare] = share <= kNoShare
                          ? ListMissingCell(row.stock)
                          : ListFloatCell(static_cast<float>(share), "%.2f%%", ListChangeColour(share), row.stock);
      return cells;
    });
  }
  // The file of the period asked for: a reply of an older period never
  // gets here.
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_Zhuli::DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                                   BOOL selected) {
  // Only the share column tries the bar. When DrawMainForceShareCell returns false, the list
  // control draws the cell as text.
  if (col == kShare && DrawMainForceShareCell(dc, rect, cell, evenRow, selected, barFont_)) return;
  CKivListCtrl::DrawCell(dc, orderPos, col, rect, cell, evenRow, selected);
}
