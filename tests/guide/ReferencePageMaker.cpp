/*
 * Turns the reference room's page number into a new ReferencePage; any other number yields null.
 */
#include "tests/guide/ReferencePageMaker.h"

#include "tests/guide/ReferenceIds.h"
#include "tests/guide/ReferencePage.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeReferencePage(int page, const std::vector<UINT>& resources,
                                            const ListServices& services) {
  switch (page) {
    case kReferencePage: return std::make_unique<ReferencePage>(resources, services);
    default: return nullptr;
  }
}

}  // namespace kiv
