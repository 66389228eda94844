// The sector list's rows (CKivDesk_List_Genre): per sector its long/short
// signal, change, amount, net inflow and its share of the amount, and its
// float market value. The signal's text depends on the reply's time of
// day: a pre-long or pre-short signal shows as such only between 09:30:01
// and 14:29:59, and as the plain signal outside.
//
// Plain functions; any thread.
#pragma once

#include <array>
#include <cstdint>

#include "net/KivNetPack.h"
#include "shell/plugins/KivListCell.h"

namespace kiv {

constexpr int kGenreColumns = 8;
extern const char* const kGenreCaptions[kGenreColumns];
using GenreRow = std::array<KivListCell, kGenreColumns>;

// The sector kinds: 0 industries, 1 regions, 2 concepts.
constexpr int kGenreKinds = 3;
extern const char* const kGenreTabCaptions[kGenreKinds];

// The signal's text and colour: s the low 4 bits of the signal word, t the
// reply's Beijing time of day as hhmmss.
const char* GenreSignalText(int s, int t);
COLORREF GenreSignalColour(int s);
// The reply's time of day (hhmmss, Beijing time) from its
// stamp in seconds since 1970; 0 when it cannot be turned.
int GenreTimeOfDay(int64_t stamp);

void GenreRowCells(KivNetPack& group, int r, int timeOfDay, GenreRow& out);

}  // namespace kiv
