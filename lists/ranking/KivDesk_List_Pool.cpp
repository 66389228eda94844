#include "lists/ranking/KivDesk_List_Pool.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/HttpClient.h"
#include "data/IpConfigTable.h"
#include "lists/ListIds.h"
#include "lists/model/HourPoolReply.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/PoolRowCells.h"
#include "platform/post/RunOnWorker.h"
#include "requests/RequestProcedures.h"

using namespace kiv;

namespace kiv {

// An hourly fetch's result: what was asked, copied on the UI thread, and
// what came.
struct HourPoolFetch {
  int kind = 0;
  bool ok = false;
  HourPoolReply reply;
};

}  // namespace kiv

namespace {

constexpr uint32_t kMaxPoolRows = 20000;

// The worker's half: one GET and its parse. It reads nothing of the list.
std::unique_ptr<HourPoolFetch> RunHourPoolFetch(const std::string& url, int kind) {
  auto fetch = std::make_unique<HourPoolFetch>();
  fetch->kind = kind;
  std::string body;
  DWORD error = 0;
  fetch->ok = HttpGet(url, body, error) && ParseHourPoolReply(body, kind, fetch->reply);
  return fetch;
}

}  // namespace

CKivDesk_List_Pool::CKivDesk_List_Pool(const ListServices& services, int kind)
    : ListBase(services, kPoolListTimer, kPoolListPeriodMs), hourBudget_(kHourPoolFirstBudget) {
  SetKey(kind);
}

CKivDesk_List_Pool::~CKivDesk_List_Pool() { DestroyWindow(); }

ListCacheFile CKivDesk_List_Pool::CacheFileOf(const std::string& dataFolder, int kind) {
  const PoolKindInfo* info = FindPoolKind(kind);
  // The lead word is the reply's data type, or the kind for the hourly pools.
  const ListCacheLayout layout = ListCacheLayout::DataType(info ? info->dataType : 0);
  return ListCacheFile(info ? dataFolder + "/" + info->file : std::string(), layout);
}

ListBase::ListCache CKivDesk_List_Pool::CacheOf(int32_t kind) const {
  const PoolKindInfo* info = FindPoolKind(kind);
  return {CacheFileOf(Services().dataFolder, kind), info ? info->dataType : 0};
}

void CKivDesk_List_Pool::SetUpColumns() { ShowColumns(Key()); }

void CKivDesk_List_Pool::ShowColumns(int kind) {
  const std::vector<const char*> captions = PoolCaptions(kind);
  if (captions.empty()) return;
  SetColumnCount(static_cast<int>(captions.size()));
  for (size_t c = 0; c < captions.size(); ++c) SetColumn(static_cast<int>(c), ListHeaderCell(captions[c]));
  SetFrozenColumnCount(3);
  SetAutoFitColumns(TRUE);
  if (m_hWnd) Invalidate(FALSE);
}

void CKivDesk_List_Pool::SetPoolColumns(int kind) {
  if (kind == Key()) return;
  // What was asked for the kind before is dropped from here on.
  SetKey(kind);
  ShowColumns(kind);
}

void CKivDesk_List_Pool::ReloadPoolList() {
  if (!m_hWnd) return;
  KillTimer(kPoolListTimer);
  LoadCache();
  Request();
  SetTimer(kPoolListTimer, kPoolListPeriodMs);
}

void CKivDesk_List_Pool::Request() {
  if (HourPoolSide(Key()) != 0) {
    FetchHourPool();
    return;
  }
  RequestPoolList(this, *Services().net);
}

bool CKivDesk_List_Pool::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  const int32_t kind = asked;
  const PoolKindInfo* info = FindPoolKind(kind);
  if (!info || !PoolReplyFitsKind(type, kind)) return false;
  KivNetPack group;
  if (!payload.GetPack(group, info->group, 0)) return false;
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxPoolRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;
    if (rows > 0) {
      fill.SetRowCount(rows);
      KivListCell cells[kPoolMaxColumns];
      for (int r = 0; r < rows; ++r) {
        const int columns = PoolRowCells(group, r, kind, Services().watchList, cells);
        fill.SetRow(r, cells, columns);
      }
      fill.Resort();
    }
    // The fill's end turns the grid's painting back on whether shown or
    // not, so that the rows show as soon as the list does.
  }
  if (!IsShown()) return false;
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_Pool::FetchHourPool() {
  const int32_t kind = Key();
  // One fetch a kind at a time: a slow host is not asked again meanwhile.
  if (hourFetchOut_ == kind || !m_hWnd) return;
  std::string host;
  if (Services().hosts) Services().hosts->GetHourBSIp(host);
  if (host.empty()) return;
  const std::string url = HourPoolUrl(host, kind, hourBudget_);
  if (RunOnWorker(
          this, [url, kind] { return RunHourPoolFetch(url, kind); }, &CKivDesk_List_Pool::OnHourPoolFetched)) {
    hourFetchOut_ = kind;
  }
}

void CKivDesk_List_Pool::OnHourPoolFetched(std::unique_ptr<HourPoolFetch> fetch) {
  if (!fetch) return;
  if (hourFetchOut_ == fetch->kind) hourFetchOut_ = 0;
  // A failed fetch, or one for another kind than the one now chosen,
  // changes nothing.
  if (!fetch->ok || fetch->kind != Key()) return;
  hourBudget_ = fetch->reply.nextBudget;
  const uint32_t type = static_cast<uint32_t>(fetch->kind);
  OnReply(fetch->reply.payload, type, 0, fetch->kind);
}
