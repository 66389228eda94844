// The reference program's resource table: what res/DeskResources.cpp is to
// the terminal. It holds the reference page's strip skins under the ids of
// its room (ReferenceIds.h) and the grid's scroll arrows under the lists'
// (lists/ListIds.h), which every program whose lists scroll registers. A
// test installs it with UseReferenceResources, as a program installs its
// own table at start-up; CBitmap::LoadBitmap(kIdbReferenceTab) then finds
// the skin.
#pragma once

#include "platform/gdi/Resources.h"

namespace kiv {

const gdi::ResourceTable& ReferenceResources();
void UseReferenceResources();

// The height of the strip's skins, in pixels: the strip's height.
constexpr int kReferenceTabHeight = 22;

}  // namespace kiv
