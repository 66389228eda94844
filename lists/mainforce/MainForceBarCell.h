// The share bar the main-force lists draw in their share columns: the row
// background, a frame sized by the widest value, the bar of the value's
// share of the frame (MainForceBarLayout, clamped to the frame) in the cell's
// colour, and the value right-aligned beside it.
//
// UI thread, inside a grid's DrawCell.
#pragma once

#include "platform/gdi/DC.h"
#include "shell/plugins/KivListCell.h"

namespace kiv {

// The frame's colour.
constexpr COLORREF kMainForceBarFrame = 0x333333;

// Draws a float cell as a bar over rect, in font (the small list font).
void DrawMainForceBarCell(CDC& dc, const RECT& rect, const KivListCell& cell, COLORREF rowBack, CFont& font);

// A share column's cell as both main-force lists draw it from their
// DrawCell: a float cell as a bar on the grid's background for the row
// (selected, even or odd), in font, which is made from the theme's small
// list font the first time. False, drawing nothing, for any other cell or
// without a dc: the grid draws that one as usual.
bool DrawMainForceShareCell(CDC* dc, const RECT& rect, const KivListCell& cell, BOOL evenRow, BOOL selected,
                            CFont& font);

}  // namespace kiv
