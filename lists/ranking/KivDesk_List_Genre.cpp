/*
 * Shows the sectors of the chosen kind. SetKind makes the kind the list's key, loads that kind's
 * cache file, asks the server and restarts the refresh timer. Each reply goes through OnReply,
 * which fills the grid row by row with GenreRowCells and then writes the reply to the kind's file.
 * Because the kind is the key, replies asked for an earlier kind are dropped.
 */
#include "lists/ranking/KivDesk_List_Genre.h"

#include <algorithm>
#include <memory>

#include "data/CachePath.h"
#include "lists/ListIds.h"
#include "lists/model/RankingFields.h"
#include "lists/ranking/GenreRowCells.h"
#include "platform/post/Posting.h"
#include "requests/RequestProcedures.h"

using namespace kiv;

namespace {

constexpr uint32_t kMaxGenreRows = 20000;

}  // namespace

CKivDesk_List_Genre::CKivDesk_List_Genre(const ListServices& services)
    : ListBase(services, kGenreListTimer, kGenreListPeriodMs) {}

CKivDesk_List_Genre::~CKivDesk_List_Genre() { DestroyWindow(); }

ListCacheFile CKivDesk_List_Genre::CacheFileOf(int kind) {
  StockId id = MakeStockId(static_cast<uint32_t>(kind), kMarketFourthBoard);
  // The id is built from the kind in the fourth-board market; a kind outside 0..2 gets an empty
  // path instead.
  const std::string path = kind >= 0 && kind < kGenreKinds ? CachePathOf(&id, DT_GENRE) : std::string();
  return ListCacheFile(path, ListCacheLayout::DataType(DT_GENRE));
}

void CKivDesk_List_Genre::SetUpColumns() {
  SetColumns({kGenreCaptions[0], kGenreCaptions[1], kGenreCaptions[2], kGenreCaptions[3], kGenreCaptions[4],
              kGenreCaptions[5], kGenreCaptions[6], kGenreCaptions[7]},
             2);
  SetAutoFitColumns(TRUE);
}

ListBase::ListCache CKivDesk_List_Genre::CacheOf(int32_t kind) const { return {CacheFileOf(kind), DT_GENRE}; }

void CKivDesk_List_Genre::SetKind(int kind) {
  if (kind < 0 || kind >= kGenreKinds || !m_hWnd) return;
  // Replies asked for the kind before are dropped from here on.
  SetKey(kind);
  // The timer stops before the reload and restarts after the explicit request, so the next
  // periodic request comes a full period later.
  KillTimer(kGenreListTimer);
  LoadCache();
  Request();
  SetTimer(kGenreListTimer, kGenreListPeriodMs);
}

void CKivDesk_List_Genre::Request() { RequestGenreList(this, *Services().net); }

bool CKivDesk_List_Genre::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  if (type != DT_GENRE) return true;
  KivNetPack group;
  if (!payload.GetPack(group, GROUP_GENRE_ROWS, 0)) return false;
  // Read once per reply from the reply's own stamp, so every row's signal text uses the same reply
  // time rather than the local clock.
  const int timeOfDay = GenreTimeOfDay(payload.GetInt64(FIELD_GENRE_REPLY_TIME, 0));
  const int rows = static_cast<int>(std::min(group.GetRecordCount(), kMaxGenreRows));
  {
    KivListFill fill(this);
    if (Late(asked)) return true;
    // An empty group leaves the old rows in place, yet the reply is still written to the file
    // below.
    if (rows > 0) {
      fill.SetRowCount(rows);
      GenreRow cells;
      for (int r = 0; r < rows; ++r) {
        GenreRowCells(group, r, timeOfDay, cells);
        fill.SetRow(r, cells);
      }
      fill.Resort();
    }
  }
  StoreCache(payload, asked);
  return true;
}

void CKivDesk_List_Genre::OnLButtonDblClk(UINT flags, CPoint point) {
  // The sector itself opens, not a stock: its page hands it on. It is the
  // one drawn under the first click, whatever the list re-sorted since.
  StockId sector = 0;
  CWnd* parent = GetParent();
  if (DoubleClickedStock(point, &sector) && parent && parent->m_hWnd) {
    PostOwned(parent->m_hWnd, WM_KIV_OPEN_SECTOR, std::make_unique<StockId>(sector), reinterpret_cast<LPARAM>(m_hWnd));
  }
  CKivListCtrl::OnLButtonDblClk(flags, point);
}
