#include "lists/common/ListPages.h"

#include "lists/ranking/KivDesk_Wnd_Genre.h"
#include "lists/ranking/KivDesk_Wnd_PoolEx.h"
#include "lists/ranking/KivDesk_Wnd_Rise.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services) {
  switch (page) {
    case 1:
      return std::make_unique<CKivDesk_Wnd_PoolEx>(resources, services);
    case 2:
      return std::make_unique<CKivDesk_Wnd_Rise>(resources, services);
    default:
      return nullptr;
  }
}

std::unique_ptr<DeskSectorPage> MakeSectorPage(const std::vector<UINT>& resources, const ListServices& services) {
  return std::make_unique<CKivDesk_Wnd_Genre>(resources, services);
}

}  // namespace kiv
