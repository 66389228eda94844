/*
 * Runs the condition dialog: a tab picks the bull or bear page, and each page keeps its own mask.
 * Both list boxes are always rebuilt from the current page's mask through SplitFormulaPage. Every
 * move, add-all and remove-all changes only bits of that mask and then refills, so the lists hold
 * no state of their own.
 */
#include "lists/formula/KivDesk_Dlg_GSXG.h"

#include <vector>

#include "lists/ListIds.h"

using namespace kiv;

CKivDesk_Dlg_GSXG::CKivDesk_Dlg_GSXG(CWnd* parent) : CDialog(kIddFormulaConditions, parent) {
  // Slots 17 to 31 get the empty name, so the table lines up with all 32 mask bits for
  // MoveSelected's lookup by text.
  for (int bit = 0; bit < kFormulaConditionSlots; ++bit) conditions_[bit] = FormulaConditionName(bit);
}

CListBox* CKivDesk_Dlg_GSXG::List(UINT id) const { return dynamic_cast<CListBox*>(GetDlgItem(id)); }

CTabCtrl* CKivDesk_Dlg_GSXG::Tab() const { return dynamic_cast<CTabCtrl*>(GetDlgItem(kIdcFormulaPageTab)); }

FormulaPage CKivDesk_Dlg_GSXG::CurrentPage() const {
  CTabCtrl* tab = Tab();
  // Without a tab control, or with any selection other than 1, the bull page is used.
  return tab && tab->GetCurSel() == 1 ? FormulaPage::kBear : FormulaPage::kBull;
}

// Returns a reference, so callers write straight into the current page's mask.
uint32_t& CKivDesk_Dlg_GSXG::CurrentMask() { return CurrentPage() == FormulaPage::kBull ? bullMask_ : bearMask_; }

BOOL CKivDesk_Dlg_GSXG::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CTabCtrl* tab = Tab()) {
    tab->InsertItem(0, "多头公式");
    tab->InsertItem(1, "空头公式");
    tab->SetCurSel(0);
  }
  // Must come after the tab setup, since RefillLists reads the tab's selection to pick the page.
  RefillLists();
  return TRUE;
}

void CKivDesk_Dlg_GSXG::RefillLists() {
  CListBox* available = List(kIdcFormulaAvailable);
  CListBox* chosen = List(kIdcFormulaChosen);
  if (!available || !chosen) return;
  std::vector<std::string> notChosen;
  std::vector<std::string> chosenNames;
  SplitFormulaPage(CurrentPage(), CurrentMask(), &notChosen, &chosenNames);
  available->ResetContent();
  chosen->ResetContent();
  for (const std::string& name : notChosen) available->AddString(name.c_str());
  for (const std::string& name : chosenNames) chosen->AddString(name.c_str());
}

void CKivDesk_Dlg_GSXG::MoveSelected(UINT listId, bool add) {
  CListBox* list = List(listId);
  if (!list) return;
  const int count = list->GetSelCount();
  if (count <= 0) return;
  std::vector<int> items(static_cast<size_t>(count));
  // Only the got entries that were filled are read.
  const int got = list->GetSelItems(count, items.data());
  uint32_t& mask = CurrentMask();
  for (int i = 0; i < got; ++i) {
    std::string text;
    list->GetText(items[i], text);
    // Every slot of that text: an empty text would match the empty slots,
    // whose bits no page has.
    for (int bit = 0; bit < kFormulaConditionSlots; ++bit) {
      if (text.empty() || conditions_[bit] != text) continue;
      if (add) {
        mask |= 1u << bit;
      } else {
        mask &= ~(1u << bit);
      }
    }
  }
  // One refill after all bits change, because refilling inside the loop would shift the selected
  // indices still being read.
  RefillLists();
}

BOOL CKivDesk_Dlg_GSXG::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == LBN_DBLCLK && (id == kIdcFormulaAvailable || id == kIdcFormulaChosen)) {
    MoveSelected(id, id == kIdcFormulaAvailable);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case kIdcFormulaAdd: MoveSelected(kIdcFormulaAvailable, true); return TRUE;
      case kIdcFormulaRemove: MoveSelected(kIdcFormulaChosen, false); return TRUE;
      case kIdcFormulaAddAll:
        // Adds only the page's own bits; on the bull page the mask becomes mask | 0x13555.
        CurrentMask() |= FormulaPageMask(CurrentPage());
        RefillLists();
        return TRUE;
      case kIdcFormulaRemoveAll:
        // Clears only the current page's mask; the other page keeps its choices.
        CurrentMask() = 0;
        RefillLists();
        return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CKivDesk_Dlg_GSXG::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kIdcFormulaPageTab && header->code == TCN_SELCHANGE) {
    // The lists now show the newly selected page's mask, which was kept while that page was
    // hidden.
    RefillLists();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CKivDesk_Dlg_GSXG::OnOK() {
  resultMask_ = CurrentPage() == FormulaPage::kBull ? bullMask_ : bearMask_;
  CDialog::OnOK();
}
