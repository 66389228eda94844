/*
 * Logs each list call to StandInCallLog. Only CreateList makes a real child window, and painting
 * fills the whole client area with the theme's back colour.
 */
#include "shell/plugins/StandInCompactWatchList.h"

#include "shell/look/KivUiTheme.h"
#include "shell/plugins/StandInCallLog.h"

BOOL StandInCompactWatchList::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  StandInCallLog::Record("CompactWatchList::CreateList", id);
  return Create(nullptr, windowName, style, rect, parent, id);
}

void StandInCompactWatchList::SetListFont(const LOGFONT& font) {
  // Only the font height is logged; the font is not applied.
  StandInCallLog::Record("CompactWatchList::SetListFont", font.lfHeight);
}

int StandInCompactWatchList::RefreshNames() {
  StandInCallLog::Record("CompactWatchList::RefreshNames");
  return 0;
}

void StandInCompactWatchList::RefreshRows() { StandInCallLog::Record("CompactWatchList::RefreshRows"); }

// Reports the background as erased, so OnPaint's fill is its only drawing.
BOOL StandInCompactWatchList::OnEraseBkgnd(CDC*) { return TRUE; }

void StandInCompactWatchList::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, UiTheme().clrBack);
}
