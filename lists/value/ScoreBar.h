// The score bar of the value lists: a score 0 to 100 drawn as a framed bar
// filled from the left in the score's colour, instead of its number.
//
//   the cell, narrowed by kScoreBarInset on each side;
//   the bar, barHeight high, centred vertically in it;
//   a one-pixel frame in kScoreBarFrame;
//   inside it, value / 100 of the inner width filled from the left.
//
// A score below 0 fills nothing and one above 100 fills the whole inside:
// nothing is drawn outside the cell, whatever the server sends.
//
// UI thread (a DC of the caller's).
#pragma once

#include "platform/gdi/DC.h"

namespace kiv {

constexpr int kScoreBarInset = 5;
constexpr COLORREF kScoreBarFrame = 0x333333;

// The bar's frame rectangle in the cell; empty when the cell is too small.
CRect ScoreBarRect(const RECT& cell, int barHeight);
// Pixels of the inner width the score fills (0 .. innerWidth).
int ScoreBarFill(float value, int innerWidth);
void DrawScoreBar(CDC& dc, const RECT& cell, float value, COLORREF colour, int barHeight);

}  // namespace kiv
