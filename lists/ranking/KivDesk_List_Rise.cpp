#include "lists/ranking/KivDesk_List_Rise.h"

#include <algorithm>
#include <string>

#include "lists/ListIds.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/RiseRowCells.h"
#include "platform/gdi/GdiTypes.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;

namespace {

// The lead word of the files, and the shortest file read.
constexpr uint32_t kRiseCacheLead = DT_INCOME_RATE;
constexpr size_t kRiseCacheMinimum = 144;
// Far above the largest segment's securities.
constexpr uint32_t kMaxRiseRows = 20000;

}  // namespace

const CKivDesk_List_Rise::Segment CKivDesk_List_Rise::kSegmentTable[kSegments] = {
    {17, "上证A股", "SHArise.data"},     {19, "上证债券", "SHBONDrise.data"}, {33, "深证A股", "SZArise.data"},
    {35, "深证债券", "SZBONDrise.data"}, {65, "创业版", "CHUANGrise.data"},   {67, "中小企业板块", "SETPRICErise.data"},
    {53, "沪深股票", "SZSHABrise.data"},
};

const CKivDesk_List_Rise::Segment* CKivDesk_List_Rise::FindSegment(int32_t code) {
  for (const Segment& s : kSegmentTable) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

ListCacheFile CKivDesk_List_Rise::CacheFileOf(const std::string& dataFolder, int32_t code) {
  const Segment* segment = FindSegment(code);
  const ListCacheLayout layout =
      ListCacheLayout::DataType(kRiseCacheLead, ListCacheForeign::kDelete, kRiseCacheMinimum);
  return ListCacheFile(segment ? dataFolder + "/" + segment->file : std::string(), layout);
}

CKivDesk_List_Rise::CKivDesk_List_Rise(const ListServices& services)
    : ListBase(services, kRiseListTimer, kRiseListPeriodMs) {
  SetKey(17);
}

CKivDesk_List_Rise::~CKivDesk_List_Rise() { DestroyWindow(); }

void CKivDesk_List_Rise::SetSegment(int32_t code) {
  if (!FindSegment(code)) return;
  SetKey(code);
  ReloadRiseList();
}

void CKivDesk_List_Rise::ReloadRiseList() {
  if (!m_hWnd) return;
  KillTimer(kRiseListTimer);
  SetUpColumns();
  LoadCache();
  Request();
  SetTimer(kRiseListTimer, kRiseListPeriodMs);
}

void CKivDesk_List_Rise::SetUpColumns() {
  SetColumns(
      {kRiseCaptions[0],  kRiseCaptions[1],  kRiseCaptions[2],  kRiseCaptions[3],  kRiseCaptions[4],  kRiseCaptions[5],
       kRiseCaptions[6],  kRiseCaptions[7],  kRiseCaptions[8],  kRiseCaptions[9],  kRiseCaptions[10], kRiseCaptions[11],
       kRiseCaptions[12], kRiseCaptions[13], kRiseCaptions[14], kRiseCaptions[15], kRiseCaptions[16], kRiseCaptions[17],
       kRiseCaptions[18], kRiseCaptions[19], kRiseCaptions[20]},
      3);
  SetAutoFitColumns(TRUE);
  // The widest segment (上证A股) measures a little wider than the page: its
  // last columns (流通市值, 总市值) fit out of their padding, as every other
  // segment's do, rather than lie under the scroll bar and beyond.
  SetFitsWidth(true);
}

ListBase::ListCache CKivDesk_List_Rise::CacheOf(int32_t code) const {
  return {CacheFileOf(Services().dataFolder, code), DT_RISE};
}

void CKivDesk_List_Rise::Request() { RequestRiseList(this, *Services().net); }

bool CKivDesk_List_Rise::OnReply(KivNetPack& payload, const uint32_t&, const uint32_t&, int32_t asked) {
  KivNetPack group;
  if (!payload.GetPack(group, GROUP_RISE_ROWS, 0)) return false;
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxRiseRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;
    if (rows > 0) {
      fill.SetRowCount(rows);
      const RiseColumns columns(group);
      RiseRow cells;
      for (int r = 0; r < rows; ++r) {
        RiseRowCells(group, columns, r, Services().watchList, cells);
        fill.SetRow(r, cells);
      }
      fill.Resort();
    }
  }
  // An empty reply keeps the rows and rewrites the file, as every reply.
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_Rise::DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                                  BOOL selected) {
  if (!IsRiseHundredMillionColumn(col)) {
    ListBase::DrawCell(dc, orderPos, col, rect, cell, evenRow, selected);
    return;
  }
  // Drawn at the top of the cell and never cut, a large value in units of
  // 100 million; inset as every cell is, so that a column that gave its
  // padding back keeps its text off its neighbours'.
  dc->FillSolidRect(&rect, selected ? kSelectedRow : (evenRow ? kEvenRow : kOddRow));
  const std::string text = RiseCellText(cell);
  const int inset = TextInset(dc, rect, text);
  rect.left += inset;
  rect.right -= inset;
  const COLORREF old = dc->SetTextColor(cell.colour);
  dc->DrawText(text, &rect, cell.flags);
  dc->SetTextColor(old);
}
