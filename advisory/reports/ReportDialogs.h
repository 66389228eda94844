// What the two advice report dialogs share: the resource error that ends
// them, the system menu's About item, the bitmap statics (close and
// export), dragging from anywhere, and telling the user where an export
// went when no office program opened it. UI thread only.
#pragma once

#include "advisory/export/WordOffice.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/ui/Dialog.h"

namespace kiv {

// "程序资源错误!" in the theme's box, then the dialog cancels itself.
void ShowReportResourceError(CDialog* dialog);

// Appends the About item (string 101) after a separator to the dialog's
// system menu, when the string is there.
void AddAboutItem(CWnd* dialog);
// Shows the About box for the About item's command; false for any other.
bool HandleAboutItem(CWnd* dialog, UINT command);

// Loads the bitmap into face and shows it on the static, which takes the
// bitmap's size where it stands. False when either is missing.
bool ShowPicture(CWnd* dialog, UINT staticId, CBitmap& face, UINT bitmapId);

// Gives a control of the dialog its font (WM_SETFONT); nothing for null.
void SetItemFont(CWnd* item, CFont& font);

// The hit test of a dialog that drags from any point of its client area.
LRESULT DragAnywhere(CWnd* dialog, CPoint screenPoint);

// After an export: nothing more when the file opened; else the box
// "请检查是否安装了Office!" naming the saved file (NoOpenerText; the file stays), or saying
// that the report could not be saved and why (ReportNotSavedText).
void ReportExportOutcome(CWnd* dialog, const ReportExport& outcome);

}  // namespace kiv
