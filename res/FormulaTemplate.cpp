#include "res/FormulaTemplate.h"

#include "lists/ListIds.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/UiTypes.h"
#include "res/TemplateItem.h"

namespace kiv {
namespace res {

void AddFormulaTemplate(SkinTable* t) {
  // 240 x 150 dialog units of 9-point 宋体: the page tab across the top,
  // the two lists side by side under their labels, the four move buttons
  // between them, OK and Cancel at the bottom right.
  ui::DialogTemplate conditions;
  conditions.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
  conditions.rect = CRect(0, 0, 240, 150);
  conditions.caption = "公式选股";
  const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
  const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  conditions.items = {
      TemplateItem(kIdcFormulaPageTab, "SysTabControl32", "", WS_VISIBLE | WS_TABSTOP, CRect(6, 4, 234, 18)),
      TemplateItem(kIdcFormulaAvailableLabel, "STATIC", "未选择", WS_VISIBLE | SS_LEFT, CRect(8, 22, 98, 31)),
      TemplateItem(kIdcFormulaChosenLabel, "STATIC", "已选择", WS_VISIBLE | SS_LEFT, CRect(138, 22, 228, 31)),
      TemplateItem(kIdcFormulaAvailable, "LISTBOX", "", list, CRect(8, 32, 98, 124)),
      TemplateItem(kIdcFormulaChosen, "LISTBOX", "", list, CRect(138, 32, 228, 124)),
      TemplateItem(kIdcFormulaAddAll, "BUTTON", ">>", button, CRect(104, 42, 132, 56)),
      TemplateItem(kIdcFormulaAdd, "BUTTON", ">", button, CRect(104, 62, 132, 76)),
      TemplateItem(kIdcFormulaRemove, "BUTTON", "<", button, CRect(104, 82, 132, 96)),
      TemplateItem(kIdcFormulaRemoveAll, "BUTTON", "<<", button, CRect(104, 102, 132, 116)),
      TemplateItem(IDOK, "BUTTON", "确定", button | BS_DEFPUSHBUTTON, CRect(124, 130, 174, 144)),
      TemplateItem(IDCANCEL, "BUTTON", "取消", button, CRect(180, 130, 230, 144)),
  };
  t->AddDialogTemplate(kIddFormulaConditions, conditions);
}

}  // namespace res
}  // namespace kiv
