#include "tests/guide/ReferenceList.h"

#include <algorithm>
#include <utility>

#include "lists/common/ListRowCells.h"
#include "lists/model/RankingFields.h"
#include "net/NetService.h"
#include "platform/post/RunOnWorker.h"
#include "requests/RequestProcedures.h"
#include "tests/guide/ReferenceIds.h"

namespace kiv {

const ReferenceList::Segment ReferenceList::kSegmentTable[kSegments] = {
    {kShanghaiA, "上证A股", "ReferenceSH.data"},
    {kShenzhenA, "深证A股", "ReferenceSZ.data"},
    {kStoredTable, "本地股票表", nullptr},
};

const ReferenceList::Segment* ReferenceList::FindSegment(int32_t key) {
  for (const Segment& s : kSegmentTable) {
    if (s.key == key) return &s;
  }
  return nullptr;
}

ListCacheFile ReferenceList::CacheFileOf(const std::string& dataFolder, int32_t key) {
  const Segment* segment = FindSegment(key);
  const bool kept = segment && segment->file;
  return ListCacheFile(kept ? dataFolder + "/" + segment->file : std::string(), ListCacheLayout::DataType(DT_RISE));
}

ReferenceList::ReferenceList(const ListServices& services)
    : ListBase(services, kReferenceListTimer, kReferenceListPeriodMs),
      storedTablePath_(services.dataFolder + "/" + kStockTableFile) {
  SetKey(kShanghaiA);
}

ReferenceList::~ReferenceList() { DestroyWindow(); }

void ReferenceList::SetUpColumns() { SetColumns({"代码", "名称", "现价", "涨幅"}, 2); }

ListBase::ListCache ReferenceList::CacheOf(int32_t key) const {
  return {CacheFileOf(Services().dataFolder, key), DT_RISE};
}

// --- Asking for data ---------------------------------------------------------

void ReferenceList::ChooseSegment(int32_t key) {
  if (!FindSegment(key) || !m_hWnd) return;
  // Replies asked for the segment before are dropped from here on.
  SetKey(key);
  LoadCache();
  Request();
}

void ReferenceList::Request() {
  // The stored table is a file: read on a worker, never on this thread.
  if (Key() == kStoredTable) {
    StartStoredRowsLoad();
    return;
  }
  if (Services().net) RequestRiseList(this, *Services().net);
}

CWinThreadPtr ReferenceList::StartStoredRowsLoad() {
  // The job holds copies, never the window; its rows come back to
  // OnStoredRows on this thread, or are freed when the window went first.
  const std::string path = storedTablePath_;
  const int32_t asked = Key();
  return RunOnWorker(
      this, [path, asked] { return LoadStoredRows(path, kMaxStoredRows, asked); }, &ReferenceList::OnStoredRows);
}

// --- Receiving it ------------------------------------------------------------

bool ReferenceList::OnReply(KivNetPack& payload, const uint32_t&, const uint32_t&, int32_t asked) {
  // Decoded outside the lock, so the paint waits only for the fill; every
  // count bounded.
  KivNetPack group;
  if (!payload.GetPack(group, GROUP_RISE_ROWS, 0)) return false;
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;  // asked for another segment than the one chosen now
    fill.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
      const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
      std::string name;
      group.GetString(name, FIELD_STOCK_NAME, r);
      const int32_t change = group.GetInt32(FIELD_RISE_CHANGE, r);  // percent x 10000
      const COLORREF colour = ListChangeColour(change);
      fill.SetRow(r, Row{CodeCell(id), NameCell(name, KivListCell::kValueBytes - 1, id),
                         ListFloatCell(group.GetInt32(FIELD_LAST_PRICE, r) / 10000.0f, "%.2f", colour, id),
                         ListFloatCell(change / 10000.0f, "%.2f%%", colour, id)});
    }
    fill.Resort();
  }
  StoreCache(payload, asked);
  return true;
}

void ReferenceList::OnStoredRows(std::unique_ptr<StoredRows> stored) {
  if (!stored) return;
  // Shown as a reply is, and dropped the same way when the list asks for
  // another key by now.
  KivListFill fill(this);
  if (Late(stored->asked)) return;
  const int rows = static_cast<int>(stored->rows.size());
  fill.SetRowCount(rows);
  for (int r = 0; r < rows; ++r) fill.SetRow(r, StoredRowCells(stored->rows[static_cast<size_t>(r)]));
  fill.Resort();
}

ReferenceList::Row ReferenceList::StoredRowCells(const StockRecord& record) const {
  // The stored table knows codes and names only.
  return Row{CodeCell(record.id), NameCell(record.name, KivListCell::kValueBytes - 1, record.id),
             ListMissingCell(record.id), ListMissingCell(record.id)};
}

}  // namespace kiv
