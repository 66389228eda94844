#include "lists/common/ListPages.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeListPage(int /*page*/, const std::vector<UINT>& /*resources*/,
                                       const ListServices& /*services*/) {
  return nullptr;
}

}  // namespace kiv
