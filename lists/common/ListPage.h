// ListPage: what every page of the lists' room (and the robot page, which
// stands on it) shares. A page is a child window of the main dialog with,
// optionally, a skinned tab strip across its top (its height the height of
// the strip's first skin bitmap, its items 106 pixels wide with the chosen
// caption in 0xE0A000) and its content below it: lists, or other children,
// or a picture of its own. The page fills the rest with the pages' dark
// grey, hands the wheel's WM_VSCROLL on to the list under the cursor and
// an opened stock up to the main dialog.
//
// Placement is the page's one shape (PlacePane): mode 0 hides the page;
// 1 (compact, the normal-sized main window) moves it to the rectangle
// without its strip (a page without a compact form changes nothing);
// 2 (full, the maximised window) moves it to the full form's rectangle
// (FullArea: one pixel higher by default) with the strip across the top.
// Then the page places its content (PlaceContent), its lists in the small
// list font for the compact form and the large one for the full form
// (PlaceList does the font, the move and the columns' fit), and the page is
// shown. The shown flag follows PlacePane and WM_SHOWWINDOW; the strip
// shows only while the page is shown in the full form (or before its first
// placement).
//
// A page says what its strip holds (StripLayout), makes its content at
// WM_CREATE (CreateContent: its lists and other children, or what it needs
// to draw or ask for), places it (PlaceContent), shows or hides its lists
// with the page (OnPageShown), acts on a strip choice (OnSelect) and names
// the lists the wheel may reach (WheelTargets). Nothing else of the page's
// shape is written again by a page.
//
// Ownership: the main dialog owns the page (DeskPage) and destroys its
// window before the object; the page owns its strip and lists, whose
// windows go with its own. Threads: the UI thread.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "lists/ListIds.h"  // kPageBackground
#include "lists/common/ListServices.h"
#include "platform/core/Wnd.h"
#include "platform/gdi/GdiObject.h"
#include "shell/controls/KivDesk_Wnd_Tab.h"
#include "shell/plugins/DeskPages.h"

class CKivListCtrl;

namespace kiv {

constexpr COLORREF kPageTabSelectedText = 0xE0A000;
constexpr int kPageTabItemWidth = 106;
constexpr COLORREF kPageCaptionText = 0xAAAAAA;

class ListPage : public CWnd, public virtual DeskPage {
 public:
  // resources: the strip's three skin bitmaps (normal, selected, separator)
  // first; a page without them has no strip. Later ids are the page's own.
  ListPage(const std::vector<UINT>& resources, const ListServices& services);
  ~ListPage() override;

  BOOL CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
  CWnd& Window() override { return *this; }
  void PlacePane(int mode, const RECT& rect) final;

  CKivDesk_Wnd_Tab* Strip() const { return strip_.get(); }
  int StripHeight() const { return stripHeight_; }
  bool IsPageShown() const { return shown_; }
  // The last placement shown: 0 before the first, 1 compact, 2 full.
  int Mode() const { return mode_; }
  bool Compact() const { return mode_ == 1; }

 protected:
  struct StripItems {
    const char* windowName = nullptr;
    UINT id = 0;
    std::vector<const char*> captions;  // items past these have none
    int items = 0;                      // 0: the page has no strip
    bool textSized = false;             // items as wide as their text
    int textInset = -1;                 // the caption's inset; -1 the strip's own
  };
  // The strip's window name, id and items; none by default.
  virtual StripItems StripLayout() const { return {}; }
  // The page's content (its lists and other children, its skins, its first
  // request), from WM_CREATE once the strip is made; false fails the
  // creation.
  virtual bool CreateContent() = 0;
  // Places the content for the mode (1 compact, 2 full) once the page has
  // moved, its strip is placed and its shown flag set; before it is shown.
  virtual void PlaceContent(int mode) = 0;
  // The page shown or hidden (WM_SHOWWINDOW, or PlacePane hiding a page
  // that heard none): the page shows or hides its lists.
  virtual void OnPageShown(bool /*shown*/) {}
  // The strip's item chosen.
  virtual void OnSelect(int /*item*/) {}
  // The lists the wheel is handed to, tested in this order.
  virtual std::vector<CWnd*> WheelTargets() { return {}; }
  // Drawn over the background.
  virtual void DrawOver(CDC& /*dc*/, const CRect& /*client*/) {}
  // Whether the page has a compact form; a page without one (shown only in
  // the maximised window) changes nothing at PlacePane(1).
  virtual bool HasCompactForm() const { return true; }
  // Where the full form puts the page, from the rectangle the main dialog
  // gives: one pixel higher, over the line above it.
  virtual CRect FullArea(const RECT& rect) const;

  const ListServices& Services() const { return services_; }
  const std::vector<UINT>& Resources() const { return resources_; }
  // The client rectangle below the strip's height.
  CRect BelowStrip() const;
  CRect Client() const;
  // A strip from the page's three skin ids, as a child at rect; the page's
  // own (StripLayout) is made so at WM_CREATE, and a page with more strips
  // makes the others so. Null when the skins are missing or the window
  // cannot be made.
  std::unique_ptr<CKivDesk_Wnd_Tab> MakeStrip(const StripItems& items, const RECT& rect);
  // The height of the strip's skin (its first bitmap), -1 when it cannot be
  // loaded.
  int StripSkinHeight() const;
  // The strip's item shown as chosen (a choice from the keyboard comes
  // without a click on the strip).
  void ShowStripItem(int item);
  // The list in the mode's font, placed with its own PlacePane (0 hides
  // it), its columns fitted to its width; a null list or one without its
  // window is ignored.
  static void PlaceList(CKivListCtrl* list, int mode, const RECT& rect);
  CFont& PageFont() { return font_; }

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnVScroll(UINT sbCode, UINT pos, LPARAM scrollBarOrPoint) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void PlaceStrip(bool show);

  const std::vector<UINT> resources_;
  const ListServices services_;
  std::unique_ptr<CKivDesk_Wnd_Tab> strip_;
  int stripHeight_ = 0;
  bool shown_ = false;
  int mode_ = 0;
  CFont font_;
};

// The large (true) or small (false) shared list font on the list; a null
// list is ignored. The compact placement uses the small font, the full one
// the large.
void SetListFont(CKivListCtrl* list, bool large);

// A page's WM_KIV_OPEN_STOCK handler: posts the message with the same
// wParam (the heap StockId, left to the final receiver) and lParam (the
// origin list) to the page's parent. When there is no parent, or the post
// fails, the StockId is freed here. Returns 0.
LRESULT ForwardOpenStock(CWnd* page, WPARAM wParam, LPARAM lParam);

// The main dialog's wheel (WM_VSCROLL with a screen point in lParam):
// posted on, unchanged, to the first shown window whose rectangle holds the
// point (a list hidden under another tab's hears nothing).
void ForwardWheel(WPARAM wParam, LPARAM lParam, const std::vector<CWnd*>& lists);
inline void ForwardWheel(WPARAM wParam, LPARAM lParam, std::initializer_list<CWnd*> lists) {
  ForwardWheel(wParam, lParam, std::vector<CWnd*>(lists));
}

}  // namespace kiv
