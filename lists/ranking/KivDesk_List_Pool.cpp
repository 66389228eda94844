#include "lists/ranking/KivDesk_List_Pool.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/IpConfigTable.h"
#include "data/HttpClient.h"
#include "lists/ListIds.h"
#include "lists/decode/HourPoolReply.h"
#include "lists/decode/RankingFields.h"
#include "lists/ranking/PoolRowCells.h"
#include "net/BindAlive.h"
#include "platform/post/RunOnWorker.h"
#include "requests/RequestProcedures.h"

using namespace kiv;

namespace kiv {

// An hourly fetch's result: what was asked, copied on the UI thread, and
// what came.
struct HourPoolFetch {
  int kind = 0;
  uint32_t generation = 0;
  bool ok = false;
  HourPoolReply reply;
};

}  // namespace kiv

namespace {

constexpr uint32_t kMaxPoolRows = 20000;

// The worker's half: one GET and its parse. It reads nothing of the list.
std::unique_ptr<HourPoolFetch> RunHourPoolFetch(const std::string& url, int kind, uint32_t generation) {
  auto fetch = std::make_unique<HourPoolFetch>();
  fetch->kind = kind;
  fetch->generation = generation;
  std::string body;
  DWORD error = 0;
  fetch->ok = HttpGet(url, body, error) && ParseHourPoolReply(body, kind, fetch->reply);
  return fetch;
}

}  // namespace

CKivDesk_List_Pool::CKivDesk_List_Pool(const ListServices& services, int kind)
    : ListBase(services, kPoolListTimer, kPoolListPeriodMs), kind_(kind), hourBudget_(kHourPoolFirstBudget) {}

CKivDesk_List_Pool::~CKivDesk_List_Pool() { DestroyWindow(); }

ListCacheFile CKivDesk_List_Pool::CacheFileOf(const std::string& dataFolder, int kind) {
  const PoolKindInfo* info = FindPoolKind(kind);
  // The lead word is the reply's data type, or the kind for the hourly pools.
  const ListCacheLayout layout = ListCacheLayout::DataType(info ? info->dataType : 0);
  return ListCacheFile(info ? dataFolder + "/" + info->file : std::string(), layout);
}

void CKivDesk_List_Pool::SetUpColumns() {
  // The columns, then the kind's cached rows before the first reply.
  ShowColumns(kind_.load());
  LoadPoolCache();
}

void CKivDesk_List_Pool::ShowColumns(int kind) {
  const std::vector<const char*> captions = PoolCaptions(kind);
  if (captions.empty()) return;
  SetDirty(FALSE);
  SetColumnCount(static_cast<int>(captions.size()));
  for (size_t c = 0; c < captions.size(); ++c) SetColumn(static_cast<int>(c), ListHeaderCell(captions[c]));
  SetFrozenColumnCount(3);
  SetAutoFitColumns(TRUE);
  SetDirty(TRUE);
  if (m_hWnd) Invalidate(FALSE);
}

void CKivDesk_List_Pool::SetPoolColumns(int kind) {
  if (kind == kind_.load()) return;
  // A new choice: what was asked before it is dropped from here on.
  ++generation_;
  kind_ = kind;
  ShowColumns(kind);
}

void CKivDesk_List_Pool::ReloadPoolList() {
  if (!m_hWnd) return;
  KillTimer(kPoolListTimer);
  LoadPoolCache();
  Request();
  SetTimer(kPoolListTimer, kPoolListPeriodMs);
}

void CKivDesk_List_Pool::LoadPoolCache() {
  const int kind = kind_.load();
  const PoolKindInfo* info = FindPoolKind(kind);
  if (!info) return;
  KivNetPack cached;
  if (CacheFileOf(Services().dataFolder, kind).Read(cached) != ListCacheResult::kLoaded) return;
  OnPoolPacket(cached, info->dataType, 0, kind, generation_.load());
}

void CKivDesk_List_Pool::Request() {
  if (HourPoolSide(kind_.load()) != 0) {
    FetchHourPool();
    return;
  }
  RequestPoolList(this, *Services().net);
}

PacketHandler CKivDesk_List_Pool::ReplyHandler() {
  return BindAlive(this, &CKivDesk_List_Pool::OnPoolPacket, kind_.load(), generation_.load());
}

bool CKivDesk_List_Pool::OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) {
  return OnPoolPacket(payload, type, extra, kind_.load(), generation_.load());
}

bool CKivDesk_List_Pool::OnPoolPacket(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t kind,
                                      uint32_t generation) {
  const PoolKindInfo* info = FindPoolKind(kind);
  if (!info || !PoolReplyFitsKind(type, kind)) return false;
  KivNetPack group;
  if (!payload.GetPack(group, info->group, 0)) return false;
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxPoolRows));
  {
    Fill fill(*this);
    if (generation != generation_.load()) return false;  // asked for an earlier kind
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
  CacheFileOf(Services().dataFolder, kind).Write(payload);
  return true;
}

void CKivDesk_List_Pool::FetchHourPool() {
  const uint32_t generation = generation_.load();
  // One fetch a choice at a time: a slow host is not asked again meanwhile.
  if (hourFetchOut_ == generation || !m_hWnd) return;
  std::string host;
  if (Services().hosts) Services().hosts->GetHourBSIp(host);
  if (host.empty()) return;
  const int kind = kind_.load();
  const std::string url = HourPoolUrl(host, kind, hourBudget_);
  if (RunOnWorker(this, [url, kind, generation] { return RunHourPoolFetch(url, kind, generation); },
                  &CKivDesk_List_Pool::OnHourPoolFetched)) {
    hourFetchOut_ = generation;
  }
}

void CKivDesk_List_Pool::OnHourPoolFetched(std::unique_ptr<HourPoolFetch> fetch) {
  if (!fetch) return;
  if (hourFetchOut_ == fetch->generation) hourFetchOut_ = 0;
  // A failed fetch, or one for an earlier kind, changes nothing.
  if (!fetch->ok || fetch->generation != generation_.load()) return;
  hourBudget_ = fetch->reply.nextBudget;
  const uint32_t type = static_cast<uint32_t>(fetch->kind);
  OnPoolPacket(fetch->reply.payload, type, 0, fetch->kind, fetch->generation);
}
