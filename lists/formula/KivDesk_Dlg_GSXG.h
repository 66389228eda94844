// CKivDesk_Dlg_GSXG: the condition-set dialog of formula picking (template
// 244, "公式选股"). The user moves conditions between the list of those not
// chosen (1021) and the list of those chosen (1022), on one of two pages
// (tab 1018: "多头公式", "空头公式"); each page keeps its own mask. OK gives
// the mask of the page showing then; the other page's choices are not part
// of it. Both lists allow several selected items.
//
//   ">" (1024), a double-click in 1021   add the selected conditions
//   ">>" (1023)                          add every condition of the page
//   "<" (1025), a double-click in 1022   remove the selected conditions
//   "<<" (1026)                          remove them all
//
// Ownership: made on the stack of the page's handler for each run and run
// modally; the masks start at 0 each time. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "lists/formula/FormulaConditions.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/UiTypes.h"

class CKivDesk_Dlg_GSXG : public CDialog {
 public:
  explicit CKivDesk_Dlg_GSXG(CWnd* parent = nullptr);

  // The mask OK stored; 0 before.
  uint32_t GetResultMask() const { return resultMask_; }
  // The page showing and the masks, for the tests.
  kiv::FormulaPage CurrentPage() const;
  uint32_t PageMask(kiv::FormulaPage page) const { return page == kiv::FormulaPage::kBull ? bullMask_ : bearMask_; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CListBox* List(UINT id) const;
  CTabCtrl* Tab() const;
  uint32_t& CurrentMask();
  // Empties both lists and fills them again from the current page's mask.
  void RefillLists();
  // Sets (add) or clears the bits of the selected items of a list, by their
  // text; nothing when none is selected.
  void MoveSelected(UINT listId, bool add);

  // The condition table: the names, slots 17 to 31 empty.
  std::array<std::string, kiv::kFormulaConditionSlots> conditions_;
  uint32_t bullMask_ = 0;
  uint32_t bearMask_ = 0;
  uint32_t resultMask_ = 0;
};
