// CKivDesk_Wnd_Zixun: the news page (page 8) of the main window: the latest
// market news titles with their times, fetched once per creation from the
// news web service and laid out over two lists side by side (record 0 on
// the left, 1 on the right, 2 on the left, ...). The fetch runs on a worker
// (the UI thread never waits on the network), which posts the reply text
// (WM_KIV_NEWS_TEXT) or its failure (WM_KIV_REQUEST_FAILED) to the page's
// handle; a failure shows nothing and is not tried again. Focusing one list
// clears the other's selection. WM_KIV_NEWS_DIALOG runs the consultation
// dialog modally.
//
// Placement (ListPage's, without a strip, in the rectangle given): 0 hides;
// 1 (compact) the left list alone with the small list font; 2 (full) both
// halves with the large font, titles over 7/10 of each.
//
// Ownership: the main dialog makes it through the lists' page maker and
// destroys its window before the object. The worker holds only the handle
// and frees its job; a text posted after the page is gone is freed by the
// post. Threads: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/common/ListServices.h"
#include "lists/news/KivDesk_List_Zixun.h"
#include "platform/sys/Thread.h"

class CKivDesk_Wnd_Zixun final : public kiv::ListPage {
 public:
  // webHost: the news service (host or host:port), copied for the worker.
  CKivDesk_Wnd_Zixun(const kiv::ListServices& services, std::string webHost);
  ~CKivDesk_Wnd_Zixun() override;

  // Seen from tests.
  CKivDesk_List_Zixun* Left() const { return left_.get(); }
  CKivDesk_List_Zixun* Right() const { return right_.get(); }
  // Whether the news fetch's worker still runs, and the worker (tests wait
  // for it to end).
  bool FetchRunning();
  CWinThreadPtr FetchThread() const { return fetch_; }

 protected:
  bool CreateContent() override;
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;
  // The full form keeps the rectangle it is given.
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }
  void OnTimer(UINT_PTR id) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void StartFetch();
  void OnNewsText(std::unique_ptr<char[]> text, size_t length);
  CRect LeftHalf() const;
  CRect RightHalf() const;

  const std::string webHost_;
  std::unique_ptr<CKivDesk_List_Zixun> left_;
  std::unique_ptr<CKivDesk_List_Zixun> right_;
  CWinThreadPtr fetch_;  // the news worker, until it is seen to have ended
};
