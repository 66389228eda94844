// MakeListPage: the room's one maker of the main dialog's pages (the
// ShellPlugins table's `page`), by page number. The room's pages arrive
// one by one; a page it does not make yet is null, and the main dialog
// shows its dark stand-in in its place.
//
// Threads: the UI thread, as the main dialog makes its pages.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "shell/plugins/DeskPages.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeListPage(int page, const std::vector<UINT>& resources, const ListServices& services);
// The sector page (page 5; the ShellPlugins table's `sectorPage`).
std::unique_ptr<DeskSectorPage> MakeSectorPage(const std::vector<UINT>& resources, const ListServices& services);

}  // namespace kiv
