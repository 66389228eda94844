// CKivDesk_Wnd_Genre: page 5, the sectors. A strip of the three
// classifications ("CKivDesk_Tab_Genre_Type", 529) over the sector list
// ("KIV_LIST_GENRE", 518). A sector double-clicked reaches the main dialog
// as a stock to open (WM_KIV_OPEN_STOCK with the sector's key and the list
// as origin), which shows it in the stock view with its member grid; the
// main dialog's Esc there leads back here (ShowSectorList, or its message
// WM_KIV_PAGE_OVERVIEW, shell/plugins/DeskPageCommands.h).
//
// Placement: 0 hides the page; 1 (compact) the list over the page in the
// small font, the strip hidden; 2 (full) the strip, the list below it in
// the large font.
//
// Ownership: the main dialog. Threads: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/ranking/KivDesk_List_Genre.h"

class CKivDesk_Wnd_Genre final : public kiv::ListPage, public DeskSectorPage {
 public:
  CKivDesk_Wnd_Genre(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_Genre() override;

  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override {
    return ListPage::CreatePage(windowName, style, rect, parent, id);
  }
  CWnd& Window() override { return *this; }
  // DeskSectorPage
  void ShowSectorList() override;
  CWnd* SectorList() override { return list_.get(); }

  CKivDesk_List_Genre* List() { return list_.get(); }

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override { return {list_.get()}; }
  void PlaceContent(int mode) override;
  void OnPageShown(bool shown) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::unique_ptr<CKivDesk_List_Genre> list_;
};
