/*
 * Turns one row of a sector reply into eight display cells, and supplies the captions for the
 * columns and the kind tabs. GenreRowCells reads the row's fields and gets the signal's text and
 * colour from GenreSignalText and GenreSignalColour. It needs the reply's time of day, which the
 * caller works out once per reply with GenreTimeOfDay.
 */
#include "lists/ranking/GenreRowCells.h"

#include <ctime>
#include <string>

#include "lists/common/ListRowCells.h"
#include "lists/model/RankingFields.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/sys/BeijingTime.h"
#include "shell/look/KivUiTheme.h"

namespace kiv {

const char* const kGenreCaptions[kGenreColumns] = {
    " ", "策略", "板块名称", "涨幅", "成交额 (万元)", "净流入 (万元)", "净流入占比 (%)", "流通市值 (亿元)"};
const char* const kGenreTabCaptions[kGenreKinds] = {"行业板块", "地域板块", "概念板块"};

namespace {

// The session's pre-signal hours.
constexpr int kPreSignalFrom = 93001;
constexpr int kPreSignalTo = 142999;

// Overwrites the cell's flags with DT_CENTER alone, dropping whatever flags the cell was built
// with.
KivListCell Centred(KivListCell cell) {
  cell.flags = DT_CENTER;
  return cell;
}

}  // namespace

const char* GenreSignalText(int s, int t) {
  // Both ends count: t 93001 and 142999 are early, 143000 is not, and a t of 0 (a stamp that could
  // not be turned) is never early.
  const bool early = t >= kPreSignalFrom && t <= kPreSignalTo;
  // Only 1 and 3 change with the hour; 4 and 2 always read as the plain signal, and any other
  // value, 0 included, shows the missing text.
  switch (s) {
    case 1: return early ? "预多" : "多";
    case 4: return "多";
    case 2: return "空";
    case 3: return early ? "预空" : "空";
    default: return kListMissingText;
  }
}

COLORREF GenreSignalColour(int s) {
  if (s == 1 || s == 4) return UiTheme().clrRise;
  if (s == 2 || s == 3) return UiTheme().clrFall;
  return UiTheme().clrLevel;
}

int GenreTimeOfDay(int64_t stamp) {
  std::tm tm{};
  if (!BeijingTimeOf(stamp, &tm)) return 0;
  return tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

void GenreRowCells(KivNetPack& g, int r, int timeOfDay, GenreRow& out) {
  const StockId id = static_cast<StockId>(g.GetInt32(FIELD_STOCK_ID, r));
  std::string name;
  g.GetString(name, FIELD_STOCK_NAME, r);
  const int s = g.GetInt32(FIELD_GENRE_SIGNAL, r) & 0xF;
  const double change = g.GetInt32(FIELD_GENRE_CHANGE, r) / 10000.0;  // a fraction
  const int64_t amount = g.GetInt64(FIELD_GENRE_AMOUNT, r) / 10000;   // units of 10 000 yuan
  const int64_t inflow = g.GetInt64(FIELD_GENRE_NET_INFLOW, r);       // units of 10 000 yuan
  const COLORREF inflowColour = ListChangeColour(static_cast<double>(inflow));
  const COLORREF highlight = UiTheme().clrHighlight;

  out[0] = ListNumberCell(r + 1, id);
  out[1] = ListTextCell(GenreSignalText(s, timeOfDay), GenreSignalColour(s), id);
  out[2] = ListNameCell(name, KivListCell::kValueBytes - 1, id, kListNumberColour);
  // A raw change of -10000 or less (-1.0, everything lost) shows as missing; a raw 123 gives
  // 0.0123 and shows 1.23%.
  out[3] = change < -0.9999 ? ListMissingCell(id)
                            : ListFloatCell(static_cast<float>(change * 100.0), "%.2f%%", ListChangeColour(change), id);
  out[4] = Centred(ListNumberCell(static_cast<int32_t>(amount), id));
  out[4].colour = highlight;
  out[5] = Centred(ListNumberCell(static_cast<int32_t>(inflow), id));  // the low 32 bits, as sent
  out[5].colour = inflowColour;
  // Inflow over amount, both in units of 10 000 yuan: 500 and 2000 show 25.00%; an amount of 0 or
  // less shows the missing cell instead of dividing.
  out[6] = amount > 0 ? ListFloatCell(static_cast<float>(100.0 * static_cast<double>(inflow) / amount), "%.2f%%",
                                      inflowColour, id)
                      : ListMissingCell(id);
  out[7] = ListFloatCell(static_cast<float>(g.GetInt64(FIELD_GENRE_FLOAT_VALUE, r) / 10.0), "%.1f", highlight, id);
}

}  // namespace kiv
