/*
 * Builds the monitoring page's content and feeds its six attention lists. CreateContent makes the
 * alert list and the grade lists, then starts a worker read of PJ.data and sends the attention
 * request. Both packs reach FillAll, which sorts the group's records by kind into row indexes for
 * each list, and FillAttention turns those rows into cells. fillLock_ and replyFilled_ order the
 * two sources: once a reply has filled the lists, a later cached fill is dropped, but a cached
 * fill never stops a reply. Strip item 2 swaps the alert list for the attention lists and their
 * painted captions.
 */
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/StockTable.h"
#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/common/ListRowCells.h"
#include "net/BindAlive.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "platform/gdi/Canvas.h"
#include "platform/post/RunOnWorker.h"
#include "requests/RequestProcedures.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "shell/plugins/KivListFill.h"

using namespace kiv;

namespace {

constexpr int32_t kGroupAttention = 100010027;
constexpr int32_t kAttentionFieldKind = 200000012;
constexpr int32_t kAttentionFieldRank = 200000010;
constexpr int32_t kAttentionFieldCount = 200000011;
constexpr const char* kAttentionCacheName = "PJ.data";
constexpr COLORREF kAttentionCaptionBack = 0x0C0C0C;
// Far above the ten a list shows; bounds what a reply can make a list hold.
constexpr size_t kMaxAttentionRows = 1000;

// Indexed like the lists: 0 to 2 are the share lists on the upper row and 3 to 5 the sector lists
// on the lower row, as AttentionRect places them.
constexpr const char* kAttentionCaptions[CKivDesk_Wnd_ShortEx::kAttentionLists] = {
    "最近一月机构关注的股票", "最近半月机构关注的股票", "最近一周机构关注的股票",
    "最近一月机构关注的板块", "最近半月机构关注的板块", "最近一周机构关注的板块",
};

}  // namespace

CKivDesk_Wnd_ShortEx::CKivDesk_Wnd_ShortEx(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services),
      attentionCache_(services.dataFolder + "/" + kAttentionCacheName, ListCacheLayout::Bare()) {}

CKivDesk_Wnd_ShortEx::~CKivDesk_Wnd_ShortEx() { DestroyWindow(); }

CKivDesk_List_Grade* CKivDesk_Wnd_ShortEx::AttentionList(int index) const {
  return index >= 0 && index < kAttentionLists ? attention_[static_cast<size_t>(index)].get() : nullptr;
}

// Three equal columns with a one-pixel gap. The upper row starts two tab heights down and ends at
// rowBottom; the lower row starts one tab height below that, which leaves room for its captions.
// Example: width 900, height 600 and tab 20 give rowBottom 2*540/3+16 = 376 and listWidth 299, so
// index 0 is (0,40,299,376) and index 4 is (300,396,599,600).
CRect CKivDesk_Wnd_ShortEx::AttentionRect(int index, int width, int height, int tabHeight) {
  const int h = tabHeight;
  const int rowBottom = 2 * (height - 3 * h) / 3 + 16;
  const int listWidth = width / 3 - 1;
  const int column = index % 3;
  const int left = column * (listWidth + 1);
  if (index < 3) return CRect(left, 2 * h, left + listWidth, rowBottom);
  return CRect(left, rowBottom + h, left + listWidth, height);
}

ListPage::StripItems CKivDesk_Wnd_ShortEx::StripLayout() const {
  return {"CKivDesk_Tab_ShortEx", kIdcShortExTab, {"行情监控", "董监高异动", ""}, 3};
}

CRect CKivDesk_Wnd_ShortEx::FullArea(const RECT& rect) const {
  CRect lower(rect);
  lower.OffsetRect(0, 1);
  return lower;
}

// Always reports success. A failed alert list leaves list_ empty, and the first grade list that
// fails ends the loop, so it and every later slot stay null; FillAttention and ShowAttention skip
// null slots. Grade lists start without WS_VISIBLE until ShowAttention shows them.
bool CKivDesk_Wnd_ShortEx::CreateContent() {
  const CRect client = Client();
  list_ = std::make_unique<CKivDesk_List_ShortEx>(Services());
  if (!list_->CreateList("KIV_LIST_SHORT", WS_CHILD | WS_VISIBLE, BelowStrip(), this, kIdcShortExList)) {
    list_.reset();
  }
  for (int i = 0; i < kAttentionLists; ++i) {
    auto list = std::make_unique<CKivDesk_List_Grade>();
    const CRect rect = AttentionRect(i, client.Width(), client.Height(), StripHeight());
    if (!list->CreateList("KIV_LIST_JGREPORTGRADE", WS_CHILD, rect, this, kIdcFirstAttentionList + i)) break;
    kiv::SetListFont(list.get(), true);
    const bool stocks = i < 3;
    if (stocks) {
      list->SetColumnCount(4);
      list->SetColumn(0, ListHeaderCell("排名"));
      list->SetColumn(1, ListHeaderCell("代码"));
      list->SetColumn(2, ListHeaderCell("关注股票"));
      list->SetColumn(3, ListHeaderCell("关注次数"));
    } else {
      list->SetColumnCount(3);
      list->SetColumn(0, ListHeaderCell("排名"));
      list->SetColumn(1, ListHeaderCell("关注板块"));
      list->SetColumn(2, ListHeaderCell("关注次数"));
    }
    list->SetAutoFitColumns(TRUE);
    list->SetFrozenColumnCount(stocks ? 4 : 3);
    attention_[static_cast<size_t>(i)] = std::move(list);
  }
  LoadAttention();
  if (Services().net) RequestShortExWindowData(this, *Services().net);
  return true;
}

PacketHandler CKivDesk_Wnd_ShortEx::ReplyHandler() { return BindAlive(this, &CKivDesk_Wnd_ShortEx::OnPacket); }

void CKivDesk_Wnd_ShortEx::LoadAttention() {
  // Read and filled on a worker, bound to the window's token as the reply is.
  const PacketHandler handler = BindAlive(this, &CKivDesk_Wnd_ShortEx::OnCachedPacket);
  RunOnWorker(
      this,
      [file = attentionCache_, handler] {
        KivNetPack cached;
        // Any result other than kLoaded skips the fill, but OnAttentionLoaded still counts the
        // worker's end.
        if (file.Read(cached) != ListCacheResult::kLoaded) return;
        const uint32_t type = DT_SHORT_EX, extra = 0;
        handler(cached, type, extra);
      },
      &CKivDesk_Wnd_ShortEx::OnAttentionLoaded);
}

// Other types return true, as nothing here handles them; false comes only from FillAll when the
// group is missing.
bool CKivDesk_Wnd_ShortEx::OnCachedPacket(KivNetPack& payload, const uint32_t& type, const uint32_t&) {
  if (type != DT_SHORT_EX) return true;
  MutexLock hold(fillLock_);
  if (replyFilled_) return true;  // the reply's rows are newer
  return FillAll(payload);
}

// A reply is cached only when its extra word is 0. replyFilled_ is set only after a successful
// fill, so a reply without the group still lets the cached rows fill later.
bool CKivDesk_Wnd_ShortEx::OnPacket(KivNetPack& payload, const uint32_t& type, const uint32_t& extra) {
  if (type != DT_SHORT_EX) return true;
  {
    MutexLock hold(fillLock_);
    if (!FillAll(payload)) return false;
    replyFilled_ = true;
  }
  // Written off this thread, in order, and only when the bytes changed.
  if (extra == 0) attentionCache_.Store(payload);
  return true;
}

bool CKivDesk_Wnd_ShortEx::FillAll(KivNetPack& payload) {
  KivNetPack group;
  if (!payload.GetPack(group, kGroupAttention, 0)) return false;
  // Each list's rows in reply order; kinds outside 1..6 count nowhere.
  std::array<std::vector<int>, kAttentionLists> rows;
  const int n = static_cast<int>(group.GetRecordCount());
  for (int r = 0; r < n; ++r) {
    // Kind is read as a signed 16-bit value, so a raw 0xFFFF becomes -1 and is skipped. Kind k
    // goes to list k-1: a record of kind 4 lands in list 3, the first sector list.
    const int kind = static_cast<int16_t>(group.GetUInt16(kAttentionFieldKind, r));
    if (kind < 1 || kind > kAttentionLists) continue;
    std::vector<int>& list = rows[static_cast<size_t>(kind - 1)];
    if (list.size() < kMaxAttentionRows) list.push_back(r);
  }
  for (int i = 0; i < kAttentionLists; ++i) FillAttention(i, group, rows[static_cast<size_t>(i)]);
  return true;
}

void CKivDesk_Wnd_ShortEx::FillAttention(int index, KivNetPack& group, const std::vector<int>& rows) {
  CKivDesk_List_Grade* list = attention_[static_cast<size_t>(index)].get();
  if (!list) return;
  const bool stocks = index < 3;
  const COLORREF text = UiTheme().clrText;
  KivListFill fill(list);
  fill.SetRowCount(static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    // Rank and count are read as signed 16-bit values. The code is StockCode zero-padded to six
    // digits, so 1 shows as 000001.
    const StockId id = static_cast<StockId>(group.GetInt32(FIELD_STOCK_ID, r));
    const int32_t rank = static_cast<int16_t>(group.GetUInt16(kAttentionFieldRank, r));
    const int32_t count = static_cast<int16_t>(group.GetUInt16(kAttentionFieldCount, r));
    char code[16];
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(StockCode(id)));
    StockRecord record{};
    // The name falls back to the code when there is no stock table, the id is unknown or the
    // stored name is empty. strnlen keeps a name without a terminator inside its array.
    const bool named = Services().stocks && Services().stocks->Find(id, record) && record.name[0] != '\0';
    const std::string name = named ? std::string(record.name, strnlen(record.name, sizeof record.name)) : code;
    if (stocks) {
      const std::array<KivListCell, 4> cells = {
          ListIntegerCell(rank, kListNumberColour, id), ListTextCell(code, kListNumberColour, id),
          ListTextCell(name, kListNumberColour, id), ListIntegerCell(count, text, id)};
      fill.SetRow(static_cast<int>(i), cells);
    } else {
      const std::array<KivListCell, 3> cells = {ListIntegerCell(rank, kListNumberColour, id),
                                                ListTextCell(name, kListNumberColour, id),
                                                ListIntegerCell(count, text, id)};
      fill.SetRow(static_cast<int>(i), cells);
    }
  }
  fill.Resort();
}

void CKivDesk_Wnd_ShortEx::ShowAttention(bool show) {
  const CRect client = Client();
  for (int i = 0; i < kAttentionLists; ++i) {
    CKivDesk_List_Grade* list = attention_[static_cast<size_t>(i)].get();
    if (!list) continue;
    if (show) {
      const CRect rect = AttentionRect(i, client.Width(), client.Height(), StripHeight());
      list->MoveWindow(&rect);
    }
    list->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}

// With strip item 2, the alert list gets placement 0 (hidden) and the attention lists show. With
// items 0 and 1, the alert list takes the full placement below the strip and the attention lists
// hide.
void CKivDesk_Wnd_ShortEx::LayOutFull() {
  const bool attention = Strip() && Strip()->GetCurSel() == 2;
  PlaceList(list_.get(), attention ? 0 : 2, BelowStrip());
  ShowAttention(attention);
}

// Item 2 leaves the alert list's mode as it is. Items outside 0..2 only repaint, and the list is
// refreshed in every case, even while item 2 hides it.
void CKivDesk_Wnd_ShortEx::OnSelect(int item) {
  if (item >= 0 && item <= 2 && Strip()) Strip()->SetCurSel(item);
  if ((item == 0 || item == 1) && list_) list_->SetMode(item);
  if (item >= 0 && item <= 2 && !Compact()) LayOutFull();
  Invalidate(FALSE);
  if (list_) list_->Refresh();
}

// The full placement goes through LayOutFull, so the strip's selection decides what shows; any
// other placement hides the attention lists.
void CKivDesk_Wnd_ShortEx::PlaceContent(int mode) {
  if (mode == 2) {
    LayOutFull();
    return;
  }
  ShowAttention(false);
  PlaceList(list_.get(), 1, Client());
}

void CKivDesk_Wnd_ShortEx::SetListFont(bool large) { kiv::SetListFont(list_.get(), large); }

void CKivDesk_Wnd_ShortEx::OnPageShown(bool shown) {
  const bool attention = !Compact() && Strip() && Strip()->GetCurSel() == 2;
  if (list_) list_->ShowWindow(shown && !attention ? SW_SHOW : SW_HIDE);
}

// Captions are painted only in the full form with item 2 selected. Each sits in a band one strip
// height tall just above its list: for the upper row that band lies between the strip and the
// list, and for the lower row it fills the gap AttentionRect leaves below rowBottom.
void CKivDesk_Wnd_ShortEx::DrawOver(CDC& dc, const CRect& client) {
  if (Compact() || !Strip() || Strip()->GetCurSel() != 2) return;
  gdi::ScopedSelect font(dc, &PageFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(kAttentionCaptionBack);
  dc.SetTextColor(kPageCaptionText);
  for (int i = 0; i < kAttentionLists; ++i) {
    const CRect list = AttentionRect(i, client.Width(), client.Height(), StripHeight());
    CRect band(list.left, list.top - StripHeight(), list.right, list.top);
    dc.DrawText(kAttentionCaptions[i], &band, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}
