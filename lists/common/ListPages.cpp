/*
 * Makes a page from its number. The formula page gets scan services taken from ListServices, the
 * investment page takes nothing, and any other number yields null.
 */
#include "lists/common/ListPages.h"

#include "lists/formula/KivDesk_Wnd_ZHXG.h"
#include "lists/invest/KivDesk_Wnd_Invesment.h"

namespace kiv {

namespace {

constexpr int kFormulaPage = 10;
constexpr int kInvestmentPage = 11;

}  // namespace

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case kFormulaPage: {
      // Only the data servers and the server label are passed on.
      FormulaScanServices scan;
      scan.servers = services.dataServers;
      scan.label = services.serverLabel;
      return std::make_unique<CKivDesk_Wnd_ZHXG>(resources, scan);
    }
    case kInvestmentPage:
      return std::make_unique<CKivDesk_Wnd_Invesment>();
    default:
      return nullptr;
  }
}

}  // namespace kiv
