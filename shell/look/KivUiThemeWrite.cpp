// Start-up's write of the theme: the fonts for the screen in use and the
// message boxes' caption (KivUiTheme.cpp holds the theme itself).
#include "platform/core/WinUser.h"
#include "platform/ui/MessageBox.h"
#include "shell/look/KivUiTheme.h"

void InitUiFonts(LOGFONT* fonts) {
  InitUiFontsForScreen(fonts, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void WriteUiTheme() {
  KivUiTheme& theme = UiTheme();
  InitUiFonts(theme.Fonts());
  theme.strMsgCaption = "翠溪提醒";
  kiv::ui::SetMessageBoxTitle(theme.strMsgCaption);
}
