/*
 * Makes the advisory room's three windows, each as its concrete window class behind the shell's
 * interface and given the services passed in; the caller owns each one returned.
 */
#include "advisory/maker/AdvisoryMaker.h"

#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "advisory/robots/KivDesk_Wnd_Robot.h"

namespace kiv {

std::unique_ptr<DeskRobotPage> MakeRobotPage(const std::vector<UINT>& resources, CNetService& net) {
  return std::make_unique<CKivDesk_Wnd_Robot>(resources, net);
}

std::unique_ptr<AdviceDialog> MakeServicePlanDialog(CNetService& net, CWnd* parent) {
  return std::make_unique<CAnalysisallDlg>(net, parent);
}

// Of the two dialogs, only the proposal is given the advice table.
std::unique_ptr<AdviceDialog> MakeProposalDialog(CNetService& net, KivMapTG& adviceTable, CWnd* parent) {
  return std::make_unique<CAnalysispersonDlg>(net, adviceTable, parent);
}

}  // namespace kiv
