// The ids of the reference page's room, each named once: the resources the
// program's table holds for it (the strip's skin bitmaps), the page's and
// its controls' ids and its list's timer. A room of the program keeps these
// in one header of its own, which the program's resource table (res/)
// includes to register the bitmaps under the same names.
#pragma once

#include "platform/core/WinUser.h"
#include "shell/plugins/DeskPages.h"

namespace kiv {

// Resources, in the reference program's table (ReferenceResources.cpp): the
// strip's three skins, in the order the page base takes them.
constexpr UINT kIdbReferenceTab = 4101;           // an item
constexpr UINT kIdbReferenceTabSelected = 4102;   // the chosen item
constexpr UINT kIdbReferenceTabSeparator = 4103;  // between two items

// The page, its strip and its list (control ids, unique among the main
// dialog's children). The main dialog's page it stands in for is numbered
// in the seam (DeskPageNumber), as every page is.
constexpr int kReferencePage = kPageRise;  // the page number the maker answers
constexpr UINT kIdcReferencePage = 4110;
constexpr UINT kIdcReferenceStrip = 4111;
constexpr UINT kIdcReferenceList = 4112;

// Timers (ids are per window).
constexpr UINT_PTR kReferenceListTimer = 1;
constexpr UINT kReferenceListPeriodMs = 5000;  // between two requests while shown

// The reference pane (ReferencePane): its request timer, and what it shows
// before its stock's first reply.
constexpr UINT_PTR kReferencePaneTimer = 1;
constexpr UINT kReferencePanePeriodMs = 5000;
constexpr char kReferencePaneNoPrice[] = "--";

}  // namespace kiv
