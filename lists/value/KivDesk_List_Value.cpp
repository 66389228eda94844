/*
 * One grid serves three lists, chosen by data type. The constructor attaches a cache file keyed by
 * that type, and the type also picks the reply group and the layout. OnReply builds each row's
 * cells and fills them through a KivListFill, then resorts once and stores the payload. DrawCell
 * hands number columns to the list and draws score columns as bars, using a height measured once
 * from the bar font.
 */
#include "lists/value/KivDesk_List_Value.h"

#include <algorithm>
#include <array>
#include <string>

#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/value/ScoreBar.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/gdi/Canvas.h"
#include "requests/RequestProcedures.h"
#include "shell/look/KivUiTheme.h"

using namespace kiv;

namespace {

constexpr int32_t kGroupValueLists = 100010052;  // 20000046, 20000047
constexpr int32_t kGroupRanking = 100010035;     // 20000033
constexpr int32_t kValueFieldName = 700000005;
constexpr int32_t kValueFieldSector = 700000017;
constexpr int32_t kValueFieldChange = 300000074;  // percent x 100
constexpr int32_t kValueFieldProfit = 300000045;  // the four scores x 100
constexpr int32_t kValueFieldSolvency = 300000046;
constexpr int32_t kValueFieldGrowth = 300000047;
constexpr int32_t kValueFieldValuation = 300000048;
constexpr int32_t kValueFieldComposite = 300000049;  // x 100 (46/47), x 10000 (33)

constexpr COLORREF kCompositeColour = 0x888888;
constexpr COLORREF kProfitColour = 0xF4E202;
constexpr COLORREF kSolvencyColour = 0x40FFFF;
constexpr COLORREF kValuationColour = 0xB46496;
// Far above any list the server sends.
constexpr int kMaxValueRows = 10000;
// A change at or below -100 % (hundredths of a percent) means no price.
constexpr int32_t kNoChangeBelow = -9999;

// Takes the cell by value and replaces its flags, so any earlier alignment is dropped.
KivListCell ValueRightAligned(KivListCell cell) {
  cell.flags = DT_RIGHT;
  return cell;
}

// A score x 100 as a float cell with the bar's colour.
KivListCell ValueScoreCell(float value, COLORREF colour, StockId stock) {
  // Scores are already divided by the caller; for example, 8734 arrives as 87.34.
  return ValueRightAligned(ListFloatCell(value, "%.2f", colour, stock));
}

}  // namespace

CKivDesk_List_Value::CKivDesk_List_Value(const ListServices& services, int32_t dataType)
    : ListBase(services, kValueRefreshTimer, kValueRefreshMs), dataType_(dataType) {
  // Only the three known types get a cache file; any other type runs without one.
  if (const char* name = CacheName(dataType)) {
    UseCacheFile(ListCacheFile(services.dataFolder + "/" + name,
                               ListCacheLayout::DataType(static_cast<uint32_t>(dataType), ListCacheForeign::kIgnore)),
                 static_cast<uint32_t>(dataType));
  }
}

CKivDesk_List_Value::~CKivDesk_List_Value() { DestroyWindow(); }

const char* CKivDesk_List_Value::CacheName(int32_t dataType) {
  switch (dataType) {
    case DT_VALUE: return "FinanceDATAEX.data";
    case DT_VALUE_GOOD: return "COMPOSITEEx.data";
    case DT_VALUE_RISK: return "FINANANASLYSEPOOR.data";
    default: return nullptr;
  }
}

BOOL CKivDesk_List_Value::CreateList(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

bool CKivDesk_List_Value::IsBarColumn(int col) const {
  // The enum values overlap (kSector and kProfit are both 5), so the data type decides which
  // columns are bars.
  if (dataType_ == DT_VALUE) return (col >= kProfit && col <= kValuation) || col == kRankComposite;
  return col == kComposite;
}

void CKivDesk_List_Value::SetUpColumns() {
  SetListFont(this, true);
  // BarHeight measures nothing until this font exists.
  barFont_.CreateFontIndirect(&UiTheme().lfSmall);
  if (dataType_ == DT_VALUE) {
    SetColumns({" ", "代码", "名称", "现价", "涨幅", "  盈利能力  ", "  偿债能力  ", "  成长能力  ", "  估值水平  ",
                "板块", "  板块综合  "},
               3);
  } else {
    SetColumns({" ", "代码", "名称", "现价", "涨幅", "板块", "  板块综合  "}, 3);
  }
  SetAutoFitColumns(TRUE);
}

void CKivDesk_List_Value::Request() { RefreshValueList(this, *Services().net); }

bool CKivDesk_List_Value::OnReply(KivNetPack& payload, const uint32_t& type, const uint32_t&, int32_t asked) {
  if (static_cast<int32_t>(type) != dataType_) return true;
  const bool ranking = dataType_ == DT_VALUE;
  KivNetPack group;
  if (!payload.GetPack(group, ranking ? kGroupRanking : kGroupValueLists, 0)) return false;
  // Clamped so a bad record count cannot size the list without limit.
  const int n = static_cast<int>(std::min<uint32_t>(group.GetRecordCount(), kMaxValueRows));
  if (n > 0) {
    const KivUiTheme& theme = UiTheme();
    KivListFill fill(this);
    if (Late(asked)) return true;  // overtaken cached rows
    // An equal count keeps the rows and overwrites their cells.
    if (n != GetRowCount()) fill.SetRowCount(n);
    std::array<KivListCell, kRankingColumns> cells;
    for (int r = 0; r < n; ++r) {
      const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
      std::string name;
      group.GetString(name, kValueFieldName, r);
      std::string sector;
      group.GetString(sector, kValueFieldSector, r);
      const int32_t change = group.GetInt32(kValueFieldChange, r);
      const int32_t price = group.GetInt32(FIELD_LAST_PRICE, r);
      cells[kNumber] = ListNumberCell(r + 1, id);
      cells[kCode] = CodeCell(id);
      cells[kName] = NameCell(name, 16, id);
      // -10000 (-100.00 %) and below show "--" for price and change; -9999 still shows.
      if (change < kNoChangeBelow) {
        cells[kPrice] = ListMissingCell(id);
        cells[kChange] = ListMissingCell(id);
      } else {
        const COLORREF colour = ListChangeColour(change);
        // The price is in ten-thousandths and the change in hundredths: 125300 shows 12.53 and 153
        // shows 1.53%. Only the price is right-aligned.
        cells[kPrice] = ValueRightAligned(ListFloatCell(price / 10000.0f, "%.2f", colour, id));
        cells[kChange] = ListFloatCell(change / 100.0f, "%.2f%%", colour, id);
      }
      if (!ranking) {
        cells[kSector] = ListTextCell(sector, theme.clrText, id);
        cells[kComposite] = ValueScoreCell(group.GetInt32(kValueFieldComposite, r) / 100.0f, kCompositeColour, id);
        // Only the first seven cells are passed; later slots hold stale values from the reused
        // array and are ignored.
        fill.SetRow(r, cells.data(), kShortColumns);
        continue;
      }
      // Below -100 a score is no score; growth shows as it comes.
      const auto floored = [](int32_t score) { return score < -10000 ? 0 : score; };
      cells[kProfit] = ValueScoreCell(floored(group.GetInt32(kValueFieldProfit, r)) / 100.0f, kProfitColour, id);
      cells[kSolvency] = ValueScoreCell(floored(group.GetInt32(kValueFieldSolvency, r)) / 100.0f, kSolvencyColour, id);
      cells[kGrowth] = ValueScoreCell(group.GetInt32(kValueFieldGrowth, r) / 100.0f, theme.clrFall, id);
      cells[kValuation] =
          ValueScoreCell(floored(group.GetInt32(kValueFieldValuation, r)) / 100.0f, kValuationColour, id);
      cells[kRankSector] = ListTextCell(sector, theme.clrText, id);
      // Here the composite is divided by 10000, and by 100 in the short lists: 875000 shows 87.50.
      cells[kRankComposite] = ValueScoreCell(group.GetInt32(kValueFieldComposite, r) / 10000.0f, kCompositeColour, id);
      fill.SetRow(r, cells.data(), kRankingColumns);
    }
    // Resorted once after all rows are set, so the current sort applies to the new values.
    fill.Resort();
  }
  // Stored even when the reply had no rows, while the shown rows are kept.
  StoreCache(payload, asked);
  return true;
}

int CKivDesk_List_Value::BarHeight(CDC* dc) {
  // Measured on the first draw after the font exists and kept afterwards; until then the height is
  // 0.
  if (barHeight_ < 0 && barFont_.GetSafeHandle()) {
    gdi::ScopedSelect font(*dc, &barFont_);
    barHeight_ = dc->GetTextExtent("100.00").cy;
  }
  return std::max(barHeight_, 0);
}

void CKivDesk_List_Value::DrawCell(CDC* dc, int orderPos, int col, RECT rect, const KivListCell& cell, BOOL evenRow,
                                   BOOL selected) {
  if (!IsBarColumn(col)) {
    CKivListCtrl::DrawCell(dc, orderPos, col, rect, cell, evenRow, selected);
    return;
  }
  // The background follows the row state; a cell that is not a float, such as "--", gets only the
  // background.
  dc->FillSolidRect(&rect, selected ? kSelectedRow : (evenRow ? kEvenRow : kOddRow));
  if (cell.kind == KivListCell::kFloat) DrawScoreBar(*dc, rect, cell.Float(), cell.colour, BarHeight(dc));
}
