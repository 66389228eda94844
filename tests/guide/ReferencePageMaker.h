// MakeReferencePage: the reference room's one maker of the main dialog's
// pages (the ShellPlugins table's `page`), by page number, as
// lists/maker/ListPageMaker.h is the lists' room's. The room includes its page
// folders here and nowhere else; the program's start-up
// (desk/program/RoomMakers.cpp), the one place that sees every room,
// registers the maker with the services it builds from its global objects.
// A page the room does not make is null, and the main dialog shows its dark
// stand-in in its place.
//
// Threads: the UI thread, as the main dialog makes its pages.
#pragma once

#include <memory>
#include <vector>

#include "lists/common/ListServices.h"
#include "shell/plugins/DeskPages.h"

namespace kiv {

std::unique_ptr<DeskPage> MakeReferencePage(int page, const std::vector<UINT>& resources, const ListServices& services);

}  // namespace kiv
