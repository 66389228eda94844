// CKivDesk_Wnd_Market: the hidden window that keeps the program's stock
// table (the code and name of every security) filled and current, for the
// stock search, the lists and the watch list that read it.
//
//   construction   the table from the stored copy, Data/market.dat (a
//                  local file read), so the search finds stocks before the
//                  first reply;
//   WM_CREATE      the first stock-table request (20000003, through its
//                  request procedure RequestMarketWindowData), timer 10117
//                  at 1 s;
//   timer 10117    the next request, then the timer at 60 s;
//   WM_KIV_REQUEST_FAILED, WM_KIV_REQUEST_ENDED
//                  the next request 1 s later.
// Each reply that refills the table refreshes the watch list's names, posts
// WM_KIV_TIP_REFRESH (wParam 100) to the parent once and hands the stored
// copy's new bytes to the file writer, which replaces it on its own thread.
// A reply of another type, without the table's group, or without a single
// usable row changes neither the table nor the file: the last good list
// stays.
//
// Ownership: the main dialog makes it through the ShellPlugins table
// (stockTableWindow), as the child "Kiv_Wnd_Market" (id 175) that is never
// shown, and destroys its window before deleting it. The services outlive
// it.
//
// Threads: the window is the UI thread's. The reply handler runs on the
// network I/O thread, bound to the window's token (a reply after
// DestroyWindow is dropped); it touches only the stock table and the watch
// list (each guards itself), gives the file writer the file's bytes, and
// posts to the parent, whose handle is fixed at WM_CREATE before the first
// request.
#pragma once

#include <cstdint>
#include <string>

#include "lists/common/ListServices.h"
#include "net/BlockingSocket.h"
#include "net/ConnectionManager.h"
#include "net/KivNetPack.h"
#include "requests/RequestWindows.h"
#include "shell/plugins/DeskPages.h"

class CKivDesk_Wnd_Market final : public CWnd, public DeskPage, public kiv::RequestWindow {
 public:
  // Fills the stock table from <services.dataFolder>/market.dat.
  explicit CKivDesk_Wnd_Market(const kiv::ListServices& services);
  ~CKivDesk_Wnd_Market() override;

  // DeskPage: never shown, so PlacePane only hides it.
  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) override;

  // RequestWindow, what the request procedure reads. The handler of the
  // next request is bound to the window's token: UI thread, once the
  // window exists.
  HWND WindowHandle() const override { return m_hWnd; }
  kiv::CKivBlockingSocket& BlockingSocket() override { return socket_; }
  PacketHandler ReplyHandler() override;
  // The stock-table reply; the network I/O thread.
  bool OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void RequestTable();

  const kiv::ListServices services_;
  const std::string storedTablePath_;
  // Whom a refill is told; set at WM_CREATE, before the first request.
  HWND notify_ = nullptr;
  kiv::CKivBlockingSocket socket_;
};
