// DeskPageTable: the main dialog's pages by number, each in one row: its
// window name and control id, the resource ids its maker's constructor
// takes, and its button in the maximised window's page column. The main
// dialog makes, names and places every page from its row; the rooms' makers
// answer the numbers. A new page is one number and one row here and one case
// in its room's maker.
//
// The ids are the main dialog's: the page's control id among its children,
// and the skins it hands the page (the strips' and faces' of the shared look,
// shell/look/ShellIds.h, and the few of one page, named below). The
// terminal's resource table registers the skins under these names.
//
// Threads: constants, read from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "platform/core/WinUser.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/ControlIdChecks.h"

// The main dialog's pages by number: its page buttons, its page area and the
// plug-in table's makers (ShellPlugins.h) use these, and so do the rooms'
// makers that answer them (DeskPages.h).
enum DeskPageNumber : int {
  kPageWatchList = 0,
  kPagePool = 1,
  kPageRise = 2,
  kPageMonitor = 3,
  kPageValue = 4,
  kPageSectors = 5,
  kPageMainForce = 6,
  kPageMarkRisk = 7,
  kPageNews = 8,
  kPageStockView = 9,
  kPageFormula = 10,
  kPageInvestment = 11,
  kPageRobot = 12,
  kPageCount = 13,
};

// --- The pages' control ids ----------------------------------------------------

constexpr UINT kIdcWatchList = 152;
constexpr UINT kIdcPoolPage = 165;
constexpr UINT kIdcRisePage = 166;
constexpr UINT kIdcMonitorPage = 525;
constexpr UINT kIdcValuePage = 167;
constexpr UINT kIdcSectorPage = 164;
constexpr UINT kIdcMainForcePage = 168;
constexpr UINT kIdcMarkRiskPage = 240;
constexpr UINT kIdcNewsPage = 169;
constexpr UINT kIdcStockView = 162;
constexpr UINT kIdcFormulaPage = 244;
constexpr UINT kIdcInvestmentPage = 70001;
constexpr UINT kIdcRobotPage = 70002;

// --- What the dialog hands one page ----------------------------------------------

// The pool page's two list icons: the recommended stocks' and the picked
// stocks'.
constexpr UINT kIdiPoolRecommended = 201;
constexpr UINT kIdiPoolPicked = 202;
// The formula page's two buttons (公式选股, 公式管理): their control ids, and
// the picture it keeps and does not draw.
constexpr UINT kIdcFormulaScanButton = 245;
constexpr UINT kIdcFormulaManageButton = 246;
constexpr UINT kIdbFormulaPicture = 575;

// --- The page buttons --------------------------------------------------------------

// The buttons of the maximised window's page column are numbered by slot: a
// button's control id is kIdcFirstPageButton + its slot, and a selection of
// that slot (a press, or WM_KIV_SELECT with a slot number) shows its page.
// The main dialog holds kPageButtonSlots buttons, indexed by slot; a slot
// without a row has no button. Slot 8's id (162) is the stock view's and
// slot 10's (164) the sector page's: the checks below the table refuse a row
// that gives a button one of those, or a slot past kPageButtonSlots.
constexpr UINT kIdcFirstPageButton = 154;
constexpr int kPageButtonSlots = 10;

// A button's control id.
constexpr UINT DeskPageButtonId(int slot) { return kIdcFirstPageButton + static_cast<UINT>(slot); }

// Each button's normal and lit skins (the page's caption in the picture).
constexpr UINT kIdbWatchListButton = 136;
constexpr UINT kIdbWatchListButtonActive = 144;
constexpr UINT kIdbPoolButton = 319;
constexpr UINT kIdbPoolButtonActive = 320;
constexpr UINT kIdbMonitorButton = 131;
constexpr UINT kIdbMonitorButtonActive = 139;
constexpr UINT kIdbMainForceButton = 130;
constexpr UINT kIdbMainForceButtonActive = 146;
constexpr UINT kIdbValueButton = 133;
constexpr UINT kIdbValueButtonActive = 141;
constexpr UINT kIdbSectorButton = 135;
constexpr UINT kIdbSectorButtonActive = 143;
constexpr UINT kIdbMarkRiskButton = 238;
constexpr UINT kIdbMarkRiskButtonActive = 239;
constexpr UINT kIdbRiseButton = 134;
constexpr UINT kIdbRiseButtonActive = 142;
constexpr UINT kIdbRobotButton = 297;
constexpr UINT kIdbRobotButtonActive = 296;

// A page's button: its slot (-1: the page has none), its place in the column
// from the top, and its skins.
struct DeskPageButton {
  int slot = -1;
  int place = -1;
  UINT normal = 0;
  UINT active = 0;
};

// --- The table ---------------------------------------------------------------------

struct DeskPageRow {
  DeskPageNumber page;  // the row's own index
  const char* windowName;
  UINT controlId;
  // Whether the main dialog hands the page the wheel turned over it (as
  // Page Up / Page Down to its list).
  bool wheel;
  // What the page's constructor takes, in its order (a page of the lists'
  // room: its strip's three skins first).
  std::initializer_list<UINT> resources;
  DeskPageButton button;
};

inline constexpr DeskPageRow kDeskPageTable[] = {
    {kPageWatchList,
     "Kiv_List_ZiXuan",
     kIdcWatchList,
     true,
     {},
     {0, 0, kIdbWatchListButton, kIdbWatchListButtonActive}},
    {kPagePool,
     "CKivDesk_Wnd_PoolEx",
     kIdcPoolPage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator, kIdiPoolRecommended, kIdiPoolPicked},
     {1, 1, kIdbPoolButton, kIdbPoolButtonActive}},
    {kPageRise,
     "CKivDesk_Wnd_Rise",
     kIdcRisePage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator},
     {2, 7, kIdbRiseButton, kIdbRiseButtonActive}},
    {kPageMonitor,
     "Kiv_Wnd_ShortEx",
     kIdcMonitorPage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator},
     {3, 2, kIdbMonitorButton, kIdbMonitorButtonActive}},
    {kPageValue,
     "CKivDesk_Wnd_Value",
     kIdcValuePage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator},
     {4, 4, kIdbValueButton, kIdbValueButtonActive}},
    {kPageSectors,
     "CKivDesk_Wnd_Genre",
     kIdcSectorPage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator},
     {5, 5, kIdbSectorButton, kIdbSectorButtonActive}},
    {kPageMainForce,
     "CKivDesk_Wnd_Zhuli",
     kIdcMainForcePage,
     true,
     {kIdbPanelTabNormal, kIdbPanelTabSelected, kIdbPanelTabSeparator},
     {6, 3, kIdbMainForceButton, kIdbMainForceButtonActive}},
    {kPageMarkRisk,
     "CKivDesk_Wnd_MarkRisk",
     kIdcMarkRiskPage,
     false,
     {},
     {7, 6, kIdbMarkRiskButton, kIdbMarkRiskButtonActive}},
    {kPageNews, "CKivDesk_Wnd_Zixun", kIdcNewsPage, false, {}, {}},
    {kPageStockView,
     "CKivDesk_Wnd_KLine",
     kIdcStockView,
     false,
     {kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, kIdbIndexTabFace, kIdbIndexTabSeparator, kIdbPaneTabNormal,
      kIdbPaneTabSelected, kIdbPaneTabSeparator, kIdbCaptionFace, kIdbCaptionFaceActive},
     {}},
    {kPageFormula,
     "CKivDesk_Wnd_ZHXG",
     kIdcFormulaPage,
     true,
     {kIdbPaneTabNormal, kIdcFormulaScanButton, kIdcFormulaManageButton, kIdbCaptionFace, kIdbCaptionFaceActive,
      kIdbFormulaPicture},
     {}},
    {kPageInvestment, "CKivDesk_Wnd_Invesment", kIdcInvestmentPage, false, {}, {}},
    {kPageRobot,
     "CKivDesk_Wnd_Robot",
     kIdcRobotPage,
     true,
     {kIdbTabNormal, kIdbTabSelected, kIdbTabSeparator, kIdbCaptionFace, kIdbCaptionFaceActive, kIdbIndexTabFace,
      kIdbIndexTabSeparator},
     {9, 8, kIdbRobotButton, kIdbRobotButtonActive}},
};

// Every number has its row, at its own index.
constexpr bool DeskPageTableInOrder() {
  int index = 0;
  for (const DeskPageRow& row : kDeskPageTable) {
    if (row.page != index++) return false;
  }
  return index == kPageCount;
}
static_assert(DeskPageTableInOrder(), "kDeskPageTable holds one row per DeskPageNumber, in its order");

// The row of a page number; null outside the table.
constexpr const DeskPageRow* DeskPageRowOf(int page) {
  return page >= 0 && page < kPageCount ? &kDeskPageTable[page] : nullptr;
}

// The page a button slot shows; -1 when no page has that slot.
constexpr int DeskPageOfButtonSlot(int slot) {
  for (const DeskPageRow& row : kDeskPageTable) {
    if (row.button.slot >= 0 && row.button.slot == slot) return row.page;
  }
  return -1;
}

// --- Checks over the table -----------------------------------------------------

// Whether every row's button fits a column of `slots` buttons held by slot:
// its slot below `slots`, its place set, and no two rows on one slot or one
// place.
template <size_t N>
constexpr bool DeskButtonsFit(const DeskPageRow (&rows)[N], size_t slots) {
  for (size_t i = 0; i < N; ++i) {
    const DeskPageButton& button = rows[i].button;
    if (button.slot < 0) continue;
    if (static_cast<size_t>(button.slot) >= slots || button.place < 0) return false;
    for (size_t j = 0; j < i; ++j) {
      const DeskPageButton& other = rows[j].button;
      if (other.slot >= 0 && (other.slot == button.slot || other.place == button.place)) return false;
    }
  }
  return true;
}
static_assert(DeskButtonsFit(kDeskPageTable, kPageButtonSlots),
              "every page button's slot lies below kPageButtonSlots, and no two share a slot or a place");

// Whether the ids the rows give a parent's children (each page's control
// id, each button's) and the parent's other children's ids all differ.
template <size_t N, size_t M>
constexpr bool DeskChildIdsDistinct(const DeskPageRow (&rows)[N], const std::array<UINT, M>& others) {
  std::array<UINT, 2 * N + M> ids{};
  size_t count = 0;
  for (size_t i = 0; i < N; ++i) {
    ids[count++] = rows[i].controlId;
    if (rows[i].button.slot >= 0) ids[count++] = DeskPageButtonId(rows[i].button.slot);
  }
  for (size_t i = 0; i < M; ++i) ids[count++] = others[i];
  return kiv::FirstRepeatedId(ids.data(), count) < 0;
}
