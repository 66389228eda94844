// RankingPanel: what the ranking pages share (the rise, pool and sector
// panels). A child window of the main dialog with a skinned tab strip
// across its top (the strip's height is the height of its first skin
// bitmap) and lists below it; it fills the rest with the panels' dark grey,
// hands the wheel's WM_VSCROLL on to the list under the cursor and an
// opened stock up to the main dialog.
//
// A panel says what its strip holds, makes its lists at WM_CREATE, acts on
// a strip selection and names the lists the wheel may reach.
//
// Ownership: the main dialog owns the panel (DeskPage); the panel owns its
// strip and lists, whose windows go with its own. Threads: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/GdiObject.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

namespace kiv {

class RankingPanel : public CWnd, public virtual DeskPage {
 public:
  // resources: the strip's three skin bitmaps first.
  RankingPanel(const std::vector<UINT>& resources, const ListServices& services);
  ~RankingPanel() override;

  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }

  CKivDesk_Wnd_Tab* Strip() { return strip_.get(); }
  int StripHeight() const { return stripHeight_; }
  bool IsPanelShown() const { return shown_; }

 protected:
  struct StripItems {
    const char* windowName;
    UINT id;
    std::vector<const char*> captions;  // items past these have none
    int items;
  };
  virtual StripItems StripLayout() const = 0;
  // The panel's lists, from WM_CREATE once the strip is made.
  virtual bool CreateLists() = 0;
  // The strip's item chosen.
  virtual void OnSelect(int item) = 0;
  // The lists the wheel is handed to, tested in this order.
  virtual std::vector<CWnd*> WheelTargets() = 0;
  // Drawn over the background.
  virtual void DrawOver(CDC& /*dc*/, const CRect& /*client*/) {}

  const ListServices& Services() const { return services_; }
  // The client rectangle below the strip.
  CRect BelowStrip() const;
  // The strip across the top, shown or hidden.
  void PlaceStrip(bool show);
  // The strip shown or hidden where it is.
  void PlaceStripShown(bool show);
  // The strip's item shown as chosen (a choice from the keyboard comes
  // without a click on the strip).
  void ShowStripItem(int item);
  void SetShownFlag(bool shown) { shown_ = shown; }
  CFont& PanelFont() { return font_; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  const std::vector<UINT> resources_;
  const ListServices services_;
  std::unique_ptr<CKivDesk_Wnd_Tab> strip_;
  int stripHeight_ = 0;
  bool shown_ = false;
  CFont font_;
};

}  // namespace kiv
