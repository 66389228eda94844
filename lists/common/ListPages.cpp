#include "lists/common/ListPages.h"

#include "lists/risk/KivDesk_Wnd_MarkRisk.h"
#include "lists/zhuli/KivDesk_Wnd_Zhuli.h"

namespace kiv {

namespace {

// The main dialog's page numbers of the room's pages.
constexpr int kZhuliPage = 6;
constexpr int kMarkRiskPage = 7;

}  // namespace

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case kZhuliPage:
      return std::make_unique<CKivDesk_Wnd_Zhuli>(resources, services);
    case kMarkRiskPage:
      return std::make_unique<CKivDesk_Wnd_MarkRisk>(services);
    default:
      return nullptr;
  }
}

}  // namespace kiv
