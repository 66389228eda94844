#include "lists/market/KivDesk_Wnd_Market.h"

#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/ListIds.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "net/NetService.h"
#include "platform/post/Posting.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"

using namespace kiv;

CKivDesk_Wnd_Market::CKivDesk_Wnd_Market(const ListServices& services)
    : services_(services), storedTablePath_(services.dataFolder + "/" + kStockTableFile) {
  // A missing or damaged copy leaves the table as it is until the first
  // reply.
  if (services_.stocks) services_.stocks->LoadFromFile(storedTablePath_);
}

CKivDesk_Wnd_Market::~CKivDesk_Wnd_Market() {
  // Nothing derives from this class: its token goes before its members.
  DestroyWindow();
}

BOOL CKivDesk_Wnd_Market::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

void CKivDesk_Wnd_Market::PlacePane(int /*mode*/, const RECT& /*rect*/) {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

int CKivDesk_Wnd_Market::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CWnd* parent = GetParent();
  notify_ = parent ? parent->GetSafeHwnd() : nullptr;
  RequestTable();
  SetTimer(kMarketRequestTimer, kMarketRetryMs);
  return 0;
}

void CKivDesk_Wnd_Market::OnTimer(UINT_PTR id) {
  if (id != kMarketRequestTimer) {
    CWnd::OnTimer(id);
    return;
  }
  KillTimer(kMarketRequestTimer);
  RequestTable();
  SetTimer(kMarketRequestTimer, kMarketRefreshMs);
}

LRESULT CKivDesk_Wnd_Market::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_REQUEST_FAILED || msg == WM_KIV_REQUEST_ENDED) {
    // The next request comes forward to one second from now.
    KillTimer(kMarketRequestTimer);
    SetTimer(kMarketRequestTimer, kMarketRetryMs);
    return 0;
  }
  return CWnd::OnMessage(msg, wParam, lParam);
}

PacketHandler CKivDesk_Wnd_Market::ReplyHandler() { return BindAlive(this, &CKivDesk_Wnd_Market::OnPacket); }

void CKivDesk_Wnd_Market::RequestTable() {
  // Refused while the same request is still out: its reply is on the way.
  if (services_.net) RequestMarketWindowData(this, *services_.net);
}

bool CKivDesk_Wnd_Market::OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& /*extra*/) {
  if (type != DT_MARKET_OVERVIEW) return true;
  KivNetPack group;
  if (!payload.GetPack(group, GROUP_STOCK_TABLE, 0)) return false;
  // A group without a usable row leaves the table, and so the file, as they
  // were: the last good list stays.
  if (!services_.stocks || !services_.stocks->FillFromPack(group)) return true;
  if (services_.watchList) services_.watchList->RefreshNames();
  if (notify_) ::PostMessage(notify_, WM_KIV_TIP_REFRESH, kStockTableRefilled, 0);
  CKivStockTable::SaveToFile(storedTablePath_, group);
  return true;
}
