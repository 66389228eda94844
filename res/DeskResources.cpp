// The terminal's (RYKIVDesk's) resources: every skin bitmap by id with its
// size, the icons, the hand cursor and the strings, each registered under
// the name the id header of its room gives it. Sizes the windows depend on
// are fixed here: the dialog strip (1 x 22), the dialog logo (35 x 22), the
// dialog close pair (19 x 22), the grid arrows (10 x 11 up and down, 11 x 10
// left and right), the side dialog's close pair (20 x 24) and the signal
// marks (12 x 28 and 26 x 15).
//
// Sizes the main window's layout follows from:
//   - the page buttons are 110 x 40: the button column is as wide as they
//     are and also holds the server strip (its 16-px icon at x 10, the label
//     at icon width + 20) and the head photo (110 x 88), which fills the
//     gap of tab height (24) + 65 between the title and the first button;
//   - the title bar is as high as kIdbTitleHeight (30); its background
//     column is painted as high as the logo plus one row, so the logo is 29
//     high, as are the caption buttons (bar height less its bottom row); the
//     logo is 190 wide so that the compact 300-px window keeps its exit,
//     to-tray and maximise buttons clear of it (5 + 28 + 28 + 10 + 28 from
//     the right).
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/robots/RobotIds.h"
#include "chart/dialogs/ChartDialogIds.h"
#include "chart/engine/ChartIds.h"
#include "chart/indicators/IndicatorIds.h"
#include "chart/view/StockViewIds.h"
#include "lists/ListIds.h"
#include "panes/side/SideIds.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/UiTypes.h"
#include "res/AccountTemplates.h"
#include "res/AdviceTemplates.h"
#include "res/FormulaTemplate.h"
#include "res/IntervalTemplate.h"
#include "res/MASettingsTemplates.h"
#include "res/ResourceTables.h"
#include "res/SkinRecipes.h"
#include "res/SkinTable.h"
#include "res/TemplateItem.h"
#include "shell/account/AccountIds.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/desk/DeskIds.h"
#include "shell/look/ShellIds.h"
#include "shell/notice/NoticeIds.h"
#include "shell/notice/UpWarnTemplate.h"

namespace kiv {
namespace res {

namespace {

using namespace recipes;  // NOLINT: the recipe vocabulary
using namespace skin;     // NOLINT: colour names

constexpr int kPageButtonW = 110;
constexpr int kPageButtonH = 40;
constexpr int kTitleH = 30;
constexpr int kLogoW = 190;
constexpr int kTabH = 24;

void AddPair(SkinTable* t, UINT normal, UINT active, int w, int h, const std::string& caption,
             Glyph glyph = Glyph::kNone) {
  t->AddBitmap(normal, Button(w, h, false, caption, glyph));
  t->AddBitmap(active, Button(w, h, true, caption, glyph));
}

void AddBarPair(SkinTable* t, UINT normal, UINT active, int w, int h, Glyph glyph,
                const std::string& caption = std::string()) {
  t->AddBitmap(normal, BarButton(w, h, false, glyph, caption));
  t->AddBitmap(active, BarButton(w, h, true, glyph, caption));
}

// A tab skin: normal, selected and separator bitmaps (the strip stretches
// the first column of the first two).
void AddTabSkin(SkinTable* t, UINT normal, UINT selected, UINT separator, int h, COLORREF lit) {
  t->AddBitmap(normal, Band(4, h, kBandTop, kBandBottom));
  t->AddBitmap(selected, BitmapRecipe{4, h, [=](SkinPainter& p) {
                                        p.Gradient(0, 0, 4, h, lit, kPanel);
                                        p.Fill(0, 0, 4, 2, kAccent);
                                      }});
  t->AddBitmap(separator, Separator(2, h));
}

// The phone reminder's picture left of its text (x below 95) and the rule
// above its buttons.
void DrawPhoneReminderArt(SkinPainter& p) {
  int w = p.Width(), h = p.Height();
  p.RoundBox(34, 60, 38, 66, 6, 0x505050, 0x2A2A2A, 0x1A1A1A);
  p.Gradient(38, 70, 30, 44, 0xF0C050, 0xB07010);
  p.Fill(47, 64, 12, 2, 0x909090);
  p.RoundBox(49, 117, 8, 6, 3, 0x707070, 0x505050, 0x909090);
  // A warning badge on the phone's corner.
  p.RoundBox(60, 54, 18, 18, 9, 0x2020F0, 0x0000B0, 0xFFFFFF);
  p.Caption("!", RECT{60, 54, 78, 72}, RGB(255, 255, 255), 13, "黑体", true);
  p.Fill(16, h - 62, w - 32, 1, 0xAAAAAA);
}

// The main window's chrome: the About box, the monitor window, the alert
// pop-up and the mask. Each draws itself or is resized by its window, so the
// templates hold styles and a starting size only (dialog units of 9-point
// 宋体, about 1.5 pixels each way).
void AddChromeTemplates(SkinTable* t) {
  ui::DialogTemplate about;
  about.style = WS_POPUP | WS_VISIBLE | DS_CENTER;
  about.rect = CRect(0, 0, 240, 140);
  about.caption = "关于翠溪";
  t->AddDialogTemplate(kIddAbout, about);

  ui::DialogTemplate monitor;  // created hidden; the main window shows it
  monitor.style = WS_POPUP | WS_CLIPCHILDREN;
  monitor.exStyle = WS_EX_TOOLWINDOW;
  monitor.rect = CRect(0, 0, 180, 240);
  monitor.caption = "监视窗口";
  t->AddDialogTemplate(kIddMonitor, monitor);

  ui::DialogTemplate alert;  // top-most, shown by its owner without taking the keyboard
  alert.style = WS_POPUP | WS_CLIPCHILDREN;
  alert.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  alert.rect = CRect(0, 0, 146, 80);
  alert.caption = "翠溪证券提醒";
  t->AddDialogTemplate(kIddAlert, alert);

  ui::DialogTemplate zixun;  // the news panel's plain dialog: a caption and a close button
  zixun.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER;
  zixun.rect = CRect(0, 0, 200, 120);
  zixun.caption = "资讯";
  zixun.items.push_back(
      TemplateItem(IDOK, "BUTTON", "关闭", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(75, 96, 125, 110)));
  t->AddDialogTemplate(kIddZixun, zixun);

  ui::DialogTemplate mask;  // hidden until used; spreads over the screen
  mask.style = WS_POPUP;
  mask.rect = CRect(0, 0, 100, 100);
  t->AddDialogTemplate(kIddMask, mask);
}

// The stock side dialog: a borderless pop-up that makes its children
// itself; the main dialog gives it its own size and place when it docks it.
void AddStockSideTemplate(SkinTable* t) {
  ui::DialogTemplate side;
  side.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
  side.rect = CRect(0, 0, 187, 120);
  side.fontFace = "System";
  side.pointSize = 10;
  t->AddDialogTemplate(kIddStockSide, side);
}

// The main window: a borderless panel with a system menu; it sizes and
// places itself (300 x 250 pixels, or the work area) when it opens.
void AddMainDialogTemplate(SkinTable* t) {
  ui::DialogTemplate main;
  main.style = WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  main.rect = CRect(0, 0, 200, 166);
  main.caption = kMainWindowText;
  t->AddDialogTemplate(kIddMainDialog, main);
}

// The keyboard stock search pop-up: the edit line over the list. The dialog
// places and sizes both itself, in pixels, when it opens.
void AddStockInputTemplate(SkinTable* t) {
  ui::DialogTemplate input;
  input.style = WS_POPUP;
  input.rect = CRect(0, 0, 100, 120);
  ui::DialogItem edit;
  edit.id = kIdcStockInputEdit;
  edit.className = "EDIT";
  edit.style = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
  edit.rect = CRect(0, 0, 100, 14);
  input.items.push_back(edit);
  ui::DialogItem list;
  list.id = kIdcStockInputList;
  list.className = "LISTBOX";
  list.style = WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  list.rect = CRect(0, 14, 100, 120);
  input.items.push_back(list);
  t->AddDialogTemplate(kIddStockInput, input);
}

// The main window's chrome: page buttons, title bar, tab skins.
void AddChromeSkins(SkinTable* t) {
  // Page buttons of the maximised main window (caption in the picture).
  struct Page {
    UINT normal, active;
    const char* caption;
  };
  const Page pages[] = {{kIdbWatchListButton, kIdbWatchListButtonActive, "我的股票"},
                        {kIdbPoolButton, kIdbPoolButtonActive, "推荐"},
                        {kIdbMonitorButton, kIdbMonitorButtonActive, "盯盘"},
                        {kIdbMainForceButton, kIdbMainForceButtonActive, "主力动向"},
                        {kIdbValueButton, kIdbValueButtonActive, "价值排行"},
                        {kIdbSectorButton, kIdbSectorButtonActive, "热点板块"},
                        {kIdbMarkRiskButton, kIdbMarkRiskButtonActive, "市场风险"},
                        {kIdbRiseButton, kIdbRiseButtonActive, "排行榜"},
                        {kIdbRobotButton, kIdbRobotButtonActive, "机器人"}};
  for (const Page& page : pages) {
    t->AddBitmap(page.normal, PageButton(kPageButtonW, kPageButtonH, false, page.caption));
    t->AddBitmap(page.active, PageButton(kPageButtonW, kPageButtonH, true, page.caption));
  }

  // Title bar: height measure, background column, logo, measure picture,
  // caption buttons and the four text buttons.
  t->AddBitmap(kIdbTitleHeight, Band(1, kTitleH, kBandTop, kBandBottom));
  t->AddBitmap(kIdbTitleBackground, Band(1, kTitleH, kBandTop, kBandBottom));
  t->AddBitmap(kIdbTitleLogo, Logo(kLogoW, kTitleH - 1, "翠溪证券投顾咨询"));
  t->AddBitmap(kIdbTitleMeasure, Band(160, kTitleH, kBandTop, kBandBottom));
  AddBarPair(t, kIdbTitleExit, kIdbTitleExitActive, 28, kTitleH - 1, Glyph::kClose);
  AddBarPair(t, kIdbTitleMaximize, kIdbTitleMaximizeActive, 28, kTitleH - 1, Glyph::kMaximise);
  AddBarPair(t, kIdbTitleRestore, kIdbTitleRestoreActive, 28, kTitleH - 1, Glyph::kRestore);
  AddBarPair(t, kIdbTitleToTray, kIdbTitleToTrayActive, 28, kTitleH - 1, Glyph::kMinimise);
  AddBarPair(t, kIdbTitlePassword, kIdbTitlePasswordActive, 64, kTitleH - 1, Glyph::kNone, "修改密码");
  AddBarPair(t, kIdbTitleRisk, kIdbTitleRiskActive, 64, kTitleH - 1, Glyph::kNone, "风险揭示");
  AddBarPair(t, kIdbTitleManual1, kIdbTitleManual1Active, 64, kTitleH - 1, Glyph::kNone, "使用手册");
  AddBarPair(t, kIdbTitleManual2, kIdbTitleManual2Active, 64, kTitleH - 1, Glyph::kNone, "操作指南");

  // Tab skins: main strip, panels, analysis panes, indicator panes.
  AddTabSkin(t, kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, kTabH, 0x303030);
  AddTabSkin(t, kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator, 22, 0x2C2C2C);
  AddTabSkin(t, kIdbPaneTabNormal, kIdbPaneTabSelected, kIdbPaneTabSeparator, kTabH, 0x2C2C2C);
  // The indicator pane's strip: one face for every item (the selected one
  // differs by its caption colour) and its separator.
  t->AddBitmap(kIdbIndexTabFace, Band(4, kIndexTabHeight, kBandTop, kBandBottom));
  t->AddBitmap(kIdbIndexTabSeparator, Separator(2, kIndexTabHeight));
  // The stock view's caption buttons (复权, +自选股, 投顾): 65 x 24 faces that
  // the buttons write their captions on, in their slots of the tab row.
  AddPair(t, kIdbCaptionFace, kIdbCaptionFaceActive, 65, kTabH, "");
  t->AddBitmap(kIdbFormulaPicture, Picture(250, 44, "综合选股", kAccent));
}

// The dialogs' bands and buttons, the chart's buttons and marks, the grid's
// arrows and the panels' pictures.
void AddPageSkins(SkinTable* t) {
  // Dialog title bands and their buttons.
  t->AddBitmap(kIdbDialogStrip, Band(1, 22, kBandTop, kBandBottom));
  t->AddBitmap(kIdbDialogLogo, Logo(35, 22, ""));
  AddBarPair(t, kIdbDialogClose, kIdbDialogCloseActive, 19, 22, Glyph::kClose);
  AddBarPair(t, kIdbStockSideClose, kIdbStockSideCloseActive, 20, 24, Glyph::kClose);
  t->AddBitmap(kIdbDialogOk, Button(70, 24, false, "确定"));
  t->AddBitmap(kIdbDialogCancel, Button(70, 24, false, "取消"));
  t->AddBitmap(kIdbReportExportWord, Button(80, 24, false, "导出Word"));
  t->AddBitmap(kIdbReportExportReport, Button(80, 24, false, "导出报告"));
  // The advice reports' backgrounds, each the size of its dialog: the
  // service plan's title band holds its export and close pictures, the
  // proposal's its close picture.
  t->AddBitmap(kIdbPlanBackground, Dialog(600, 390, 36, "当前服务计划书", false));
  t->AddBitmap(kIdbProposalBackground, Dialog(978, 648, 22, "投资建议书", false));

  // Chart: caption buttons, enlarge / restore / toggle, signal marks.
  // The mark buttons (短线机会, 中线机会), in the same 65-pixel slots.
  AddPair(t, kIdbViewMarkButton, kIdbViewMarkButtonActive, 65, kTabH, "");
  AddBarPair(t, kIdbViewEnlarge, kIdbViewEnlargeActive, 20, 20, Glyph::kEnlarge);
  AddBarPair(t, kIdbViewRestore, kIdbViewRestoreActive, 20, 20, Glyph::kShrink);
  AddBarPair(t, kIdbViewHoldingToggle, kIdbViewHoldingToggleActive, 20, 20, Glyph::kDown);
  t->AddBitmap(IDB_SIGNAL_MARK, Marks(12, 28, true));
  t->AddBitmap(IDB_SIGNAL_MARK_PENDING, Marks(26, 15, false));

  // Grid scroll arrows.
  t->AddBitmap(kIdbGridArrowUp, Arrow(10, 11, Glyph::kUp));
  t->AddBitmap(kIdbGridArrowDown, Arrow(10, 11, Glyph::kDown));
  t->AddBitmap(kIdbGridArrowLeft, Arrow(11, 10, Glyph::kLeft));
  t->AddBitmap(kIdbGridArrowRight, Arrow(11, 10, Glyph::kRight));

  // Panels: formula pictures, investment bands, strips and bars.
  t->AddBitmap(kIdbFormulaPictures[0], Picture(250, 44, "公式选股", kAccent));
  t->AddBitmap(kIdbFormulaPictures[1], Picture(250, 44, "条件选股", kRise));
  t->AddBitmap(kIdbFormulaPictures[2], Picture(250, 44, "公式管理", kFall));
  t->AddBitmap(kIdbInvestTitleFirst, Picture(250, 30, "市场热度", kRise));
  t->AddBitmap(kIdbInvestTitleSecond, Picture(250, 30, "资金流向", kAccent));
  t->AddBitmap(kIdbInvestTitleThird, Picture(250, 30, "风险提示", kFall));
  t->AddBitmap(robots::kIdbRobotCaption, Band(400, 24, 0x2A2A2A, 0x141414));
  t->AddBitmap(robots::kIdbRobotHeldBar, ProgressBar(100, 12, true));
  t->AddBitmap(kIdbServerIcon, SignalIcon(16, 16));
  t->AddBitmap(kIdbHeadPhoto, HeadPhoto(kPageButtonW, 88, "翠溪证券"));
}

// The login, password, risk-disclosure, phone-binding and countdown dialogs.
void AddAccountSkins(SkinTable* t) {
  // Login dialog.
  // 400 high: the boxes sit at half the height, the busy bar 80 above the
  // bottom, with the check boxes and the login button between.
  t->AddBitmap(kIdbLoginBackground, Dialog(270, 400, 30, "翠溪证券", false));
  t->AddBitmap(kIdbLoginTopEdge, Band(270, 10, kPanel, kWindow));
  t->AddBitmap(kIdbLoginSideEdge, Band(10, 400, kPanel, kWindow));
  t->AddBitmap(kIdbLoginButton, Button(96, 32, false, "登  录"));
  AddBarPair(t, kIdbLoginCloseNormal, kIdbLoginCloseActive, 24, 24, Glyph::kClose);
  t->AddBitmap(kIdbLoginEditBack, Band(8, 24, 0x101010, 0x181818));
  t->AddBitmap(kIdbLoginUnchecked, CheckBox(13, false));
  t->AddBitmap(kIdbLoginChecked, CheckBox(13, true));
  t->AddBitmap(kIdbLoginRule, Band(240, 2, kBorder, kWindow));
  t->AddBitmap(kIdbLoginEditFrame, EditFrame(160, 26));
  t->AddBitmap(kIdbLoginPicture, Picture(120, 60, "投顾咨询", kAccent));

  // Password, risk disclosure, phone binding and countdown dialogs.
  t->AddBitmap(kIdbDialogBody, Band(4, 40, kPanel, kWindow));
  t->AddBitmap(kIdbAcceptButton, Button(90, 30, false, "同  意"));
  t->AddBitmap(kIdbDeclineButton, Button(90, 30, false, "不同意"));
  // The phone reminder writes its lines from x 95 (the longest, 26
  // characters of 14 px, ends near x 460) down to y 190 on the light body,
  // and puts its buttons at (w - 220, h - 50) and (w - 200 + 90, h - 50).
  t->AddBitmap(kIdbPhoneBindBackground, Notice(480, 260, 24, "绑定手机", DrawPhoneReminderArt));
  t->AddBitmap(kIdbPhoneBindFirstButton, FlatButton(90, 30, true, "确  定"));
  t->AddBitmap(kIdbPhoneBindSecondButton, FlatButton(90, 30, false, "取  消"));
  t->AddBitmap(kIdbUpWarnBackground, CountdownBackground());
  t->AddBitmap(kIdbUpWarnOk, CountdownButton(true));
  t->AddBitmap(kIdbUpWarnCancel, CountdownButton(false));
  t->AddDialogTemplate(kIddUpWarn, UpWarnDialogTemplate());
}

SkinTable* BuildDesk() {
  auto* t = new SkinTable();
  AddChromeSkins(t);
  AddPageSkins(t);
  AddAccountSkins(t);
  AddAccountTemplates(t);
  AddMASettingsTemplates(t);

  AddStockInputTemplate(t);
  AddMainDialogTemplate(t);
  AddStockSideTemplate(t);
  AddIntervalTemplate(t);
  AddFormulaTemplate(t);
  AddAdviceTemplates(t);

  t->AddIcon(kIdiTray, IconRecipe{0x10308A, RGB(255, 255, 255), "溪"});
  t->AddIcon(kIdiProgram, IconRecipe{0x10308A, RGB(255, 255, 255), "溪"});
  t->AddIcon(kIdiPoolRecommended, IconRecipe{0x202020, kRise, "荐"});
  t->AddIcon(kIdiPoolPicked, IconRecipe{0x202020, kFall, "选"});
  t->AddIcon(kIdiViewTip, IconRecipe{0x202020, kAccent, "i"});
  t->AddString(kIdsAbout, "关于 RYKIVDesk(&A)...");
  AddChromeTemplates(t);
  t->StopOnErrors();
  return t;
}

}  // namespace

const gdi::ResourceTable& DeskResources() {
  static const SkinTable* table = BuildDesk();
  return *table;
}

void UseDeskResources() { gdi::SetResourceTable(&DeskResources()); }

std::vector<UINT> DeskBitmapIds() { return static_cast<const SkinTable&>(DeskResources()).BitmapIds(); }

std::vector<UINT> DeskIconIds() { return static_cast<const SkinTable&>(DeskResources()).IconIds(); }

}  // namespace res
}  // namespace kiv
