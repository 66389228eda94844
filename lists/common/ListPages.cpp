#include "lists/common/ListPages.h"

#include "lists/value/KivDesk_Wnd_Value.h"

namespace kiv {

namespace {

constexpr int kValuePage = 4;

}  // namespace

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case kValuePage:
      return std::make_unique<CKivDesk_Wnd_Value>(resources, services);
    default:
      return nullptr;
  }
}

}  // namespace kiv
