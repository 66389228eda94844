// CKivDesk_Wnd_Invesment: the investment page of the main dialog (page 11),
// a page that only draws: three horizontal bands, each headed by a title
// bitmap (291, 289, 290) beside a strip, with the labels of four index
// fields, an industry filter, a concept filter and a stock input. No data,
// no timer, no input.
//
// A title bitmap that cannot be loaded is told to the user with
// "程序资源错误!" in the program's message box; the page is made anyway,
// without its font, and draws with what it has.
//
// The picture is drawn on a canvas the page keeps and only copied while
// the size stays; a new size draws it again at that size, so a larger
// page is painted whole.
//
// Ownership: the main dialog makes it through the lists' page maker and
// destroys its window before deleting it. UI thread only.
#pragma once

#include <array>

#include "lists/common/ListPage.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiObject.h"

class CKivDesk_Wnd_Invesment : public kiv::ListPage {
 public:
  static constexpr COLORREF kBackground = 0x0C0C0C;
  static constexpr COLORREF kTitleStrip = 0x181818;
  static constexpr COLORREF kRule = 0x555455;
  static constexpr COLORREF kLabel = 0xCCCCCC;

  CKivDesk_Wnd_Invesment();
  ~CKivDesk_Wnd_Invesment() override;

  // Whether every title bitmap loaded (and the font was made).
  bool ResourcesLoaded() const { return loaded_; }
  // The size the kept picture was last drawn at.
  CSize DrawnSize() const { return drawnSize_; }

 protected:
  // Placement (ListPage's, without a strip or lists): 0 hides; 1 and 2
  // move to the rectangle given and show.
  bool CreateContent() override;
  void PlaceContent(int /*mode*/) override {}
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }
  void OnPaint() override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void DrawPicture(CDC& dc, const CRect& client);

  // 0: 291 (band 1), 1: 289 (band 2), 2: 290 (band 3).
  std::array<CBitmap, 3> titles_;
  CFont font_;
  bool loaded_ = false;
  kiv::gdi::KeptCanvas canvas_;
  bool dirty_ = true;
  CSize drawnSize_;
};
