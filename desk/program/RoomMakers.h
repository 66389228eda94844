// RegisterRoomMakers: fills the shell's plug-in table with the makers of
// the windows of the rooms above the shell (chart, panes, lists, advisory).
// The program is the one place that sees every room, and that only through
// each room's maker (<room>/maker) and services structs: it builds each
// room's services from its global objects here and hands them to the
// room's maker. A page whose maker is missing from the table (as in the
// shell's own tests) shows the shell's dark stand-in page instead.
//
// The makers hold the program's global objects, which outlive every window
// they make. UI thread, at start-up, before the main dialog is made.
#pragma once

#include "data/GlobalObjects.h"
#include "shell/plugins/ShellPlugins.h"

namespace kiv {

void RegisterRoomMakers(ShellPlugins& plugins, KivGlobalObjects& globals);

}  // namespace kiv
