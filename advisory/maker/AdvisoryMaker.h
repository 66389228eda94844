// The advisory room's maker: every window of the room that the program
// hands the shell: the robot page (page 12; the ShellPlugins table's
// `robotPage`) and the two reports the mask runs modally for the stock
// view's 投顾: the service plan for an index (`allAnalysis`) and the
// investment proposal otherwise (`personAnalysis`). This is the one file of
// the room that includes its window folders.
//
// The services given outlive every window made. Threads: the UI thread.
#pragma once

#include <memory>
#include <vector>

#include "shell/plugins/DeskPages.h"
#include "shell/plugins/ShellPlugins.h"

class CNetService;
class KivMapTG;

namespace kiv {

std::unique_ptr<DeskRobotPage> MakeRobotPage(const std::vector<UINT>& resources, CNetService& net);
// parent: the window the dialog is modal over.
std::unique_ptr<AdviceDialog> MakeServicePlanDialog(CNetService& net, CWnd* parent);
// adviceTable: the advice table (Data/Pstock/TG.dat) the proposal opens and
// stores each reply's record in.
std::unique_ptr<AdviceDialog> MakeProposalDialog(CNetService& net, KivMapTG& adviceTable, CWnd* parent);

}  // namespace kiv
