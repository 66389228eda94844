// CKivDesk_Wnd_ZHXG: the formula-picking page of the main dialog (page 10).
// Two skinned buttons along the top, "公式选股" (245) and "公式管理" (246),
// each as wide as the button face and as high as the header bitmap; three
// explanatory pictures (80001-80003) in a column at the left; the result
// list right of the pictures and below the buttons.
//
// "公式选股" runs the condition-set dialog modally; its OK starts a scan of
// the result list for the chosen mask (nothing while a scan runs, nothing
// on Cancel). "公式管理" has no action. The main dialog's wheel arrives as
// WM_VSCROLL with a screen point and goes on to the result list when the
// point is over it; an opened stock (WM_KIV_OPEN_STOCK) goes on to the main
// dialog.
//
// The pictures lie under the buttons' row: they are made before the
// buttons, so that the buttons stay above them, seen and clicked.
//
// Ownership: the main dialog makes it through the lists' page maker,
// destroys its window before deleting it; the page owns its buttons,
// pictures and list, and destroys their windows first. UI thread only.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/formula/FormulaResultList.h"
#include "platform/gdi/Bitmap.h"
#include "platform/ui/Static.h"
#include "shell/controls/KivDesk_Button.h"

class CKivDesk_Wnd_ZHXG : public kiv::ListPage {
 public:
  // resources: header bitmap, the two buttons' ids, the buttons' normal and
  // active faces, one more id (kept, unused): {229, 245, 246, 215, 214, 575}.
  CKivDesk_Wnd_ZHXG(const std::vector<UINT>& resources, const kiv::FormulaScanServices& services);
  ~CKivDesk_Wnd_ZHXG() override;

  // Placement (ListPage): mode 0 hides, mode 2 moves, shows and repaints;
  // others change nothing.

  // The WM_KIV_SELECT handler: wParam the button's id.
  void OnButtonClicked(WPARAM id);

  // Seen from the tests.
  BOOL IsShown() const { return IsPageShown() ? TRUE : FALSE; }
  kiv::FormulaResultList* ResultList() const { return list_.get(); }
  CKivDesk_Button* Button(int index) const { return buttons_[index].get(); }
  CStatic* Picture(int index) const { return pictures_[index].get(); }

 protected:
  bool CreateContent() override;
  void PlaceContent(int /*mode*/) override {}
  void OnPageShown(bool shown) override;
  bool HasCompactForm() const override { return false; }
  CRect FullArea(const RECT& rect) const override { return CRect(rect); }
  std::vector<CWnd*> WheelTargets() override { return {list_.get()}; }
  void DrawOver(CDC& dc, const CRect& client) override;
  void OnSize(UINT type, int cx, int cy) override;
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  CRect ListRect(int cx, int cy) const;

  static constexpr COLORREF kBackground = 0x0F0F0F;

  UINT headerBitmap_ = 0;
  std::array<UINT, 2> buttonIds_{};
  UINT normalFace_ = 0;
  UINT activeFace_ = 0;
  UINT extraResource_ = 0;
  int buttonHeight_ = -1;
  int buttonWidth_ = 0;

  const kiv::FormulaScanServices services_;
  std::array<std::unique_ptr<CKivDesk_Button>, 2> buttons_;
  std::array<std::unique_ptr<CStatic>, 3> pictures_;
  std::array<CBitmap, 3> pictureBitmaps_;
  std::unique_ptr<kiv::FormulaResultList> list_;
};
