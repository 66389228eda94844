#include "lists/watch/KivDesk_List_Zixuan3.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "data/CachePath.h"
#include "data/Congfig.h"
#include "data/StockTable.h"
#include "lists/ListIds.h"
#include "lists/common/ListRowCells.h"
#include "lists/model/WatchQuotePack.h"
#include "lists/watch/WatchListCells.h"
#include "net/FieldIds.h"
#include "platform/post/Posting.h"
#include "platform/post/RunOnWorker.h"
#include "platform/sys/BeijingTime.h"
#include "platform/sys/Clock.h"
#include "platform/sys/GbkText.h"
#include "platform/ui/Menu.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/KivListFill.h"
#include "shell/plugins/WatchAlert.h"

using namespace kiv;

namespace {

// The login's server time below which nobody is logged in: the posted rows
// are not used, the stored ones are shown again.
constexpr int64_t kLeastServerTime = 1000;

// Column 0's caption is empty: the grid numbers the lines of such a column
// in display order, so the numbers follow every sort.
const char* const kWatchCaptions[kWatchListColumns] = {"",     " ",    "代码",   "名称",   "现价",    "涨跌",
                                                       "涨幅", "昨收", "买入价", "卖出价", "加入时间"};
// Columns 1 and 2 are fitted to this text.
constexpr const char* kSignalColumnText = "利好[0]";

// The layer's clock as Beijing hour x 100 + minute.
int LocalHhmm() { return BeijingHhmmOf(NowSeconds()); }

std::unique_ptr<WatchAlert> AlertFor(StockId stock, CKivStockTable* stocks) {
  auto alert = std::make_unique<WatchAlert>();
  alert->stock = stock;
  StockRecord record{};
  if (stocks && stocks->Find(stock, record)) {
    const std::string_view name(record.name, strnlen(record.name, sizeof record.name));
    const size_t kept = GbkPrefixLength(name, sizeof alert->name - 1);
    std::copy_n(name.data(), kept, alert->name);
  }
  return alert;
}

}  // namespace

// The stored file's rows, read on a worker, with the posted fills there had
// been when the read began.
struct CKivDesk_List_Zixuan3::StoredRows {
  ListCacheResult result = ListCacheResult::kMissing;
  KivNetPack rows;
  uint64_t postedFillsBefore = 0;
};

CKivDesk_List_Zixuan3::CKivDesk_List_Zixuan3(const ListServices& services)
    : services_(services), stored_(services.dataFolder + "/" + kWatchStoredRowsFile, ListCacheLayout::Bare()) {}

CKivDesk_List_Zixuan3::~CKivDesk_List_Zixuan3() {
  // Nothing derives from this class: its token goes before its members.
  DestroyWindow();
}

BOOL CKivDesk_List_Zixuan3::CreatePage(LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return Create(nullptr, windowName, style, rect, parent, id);
}

int CKivDesk_List_Zixuan3::OnCreate(LPCREATESTRUCT cs) {
  if (CKivListCtrl::OnCreate(cs) == -1) return -1;
  // Created visible, a window hears no WM_SHOWWINDOW.
  shown_ = (cs->style & WS_VISIBLE) != 0;
  SetColumnCount(kWatchListColumns);
  for (int c = 0; c < kWatchListColumns; ++c) SetColumn(c, ListHeaderCell(kWatchCaptions[c]));
  SetFrozenColumnCount(0);
  SetAutoFitColumns(TRUE);
  busyBar_ = std::make_unique<CNDProgressCtrl>();
  if (busyBar_->Create(WS_CHILD | WS_VISIBLE | PBS_SMOOTH, CRect(0, 0, kWatchBusyBarWidth, kWatchBusyBarHeight), this,
                       kIdcWatchBusyBar)) {
    busyBar_->ModifyStyleEx(WS_EX_STATICEDGE, 0);
    busyBar_->SetRangeMax(kWatchBusyBarMax);
    busyBar_->ShowWindow(SW_HIDE);
    PlaceBusyBar();
  } else {
    busyBar_.reset();
  }
  // The stored rows, when the file is whole; the busy bar otherwise.
  ReadStored();
  return 0;
}

void CKivDesk_List_Zixuan3::ReadStored() {
  if (storedReadOut_) {
    // The read out may have begun before the rows asked for now were stored.
    storedReadAgain_ = true;
    return;
  }
  const uint64_t fills = postedFills_;
  storedReadOut_ = RunOnWorker(
                       this,
                       [file = stored_, fills] {
                         auto stored = std::make_unique<StoredRows>();
                         stored->postedFillsBefore = fills;
                         stored->result = file.Read(stored->rows);
                         return stored;
                       },
                       &CKivDesk_List_Zixuan3::OnStoredRows) != nullptr;
}

void CKivDesk_List_Zixuan3::OnStoredRows(std::unique_ptr<StoredRows> stored) {
  storedReadOut_ = false;
  ++storedReadsDone_;
  if (storedReadAgain_) {
    storedReadAgain_ = false;
    ReadStored();
  }
  if (!stored || stored->postedFillsBefore != postedFills_) return;  // posted rows came since: newer
  if (stored->result != ListCacheResult::kLoaded) {
    // Nothing to show before the first fill.
    if (postedFills_ == 0 && busyBar_ && busyBar_->m_hWnd && !busyBar_->IsWindowVisible()) busyBar_->StartBusy();
    return;
  }
  if (busyBar_ && busyBar_->m_hWnd && busyBar_->IsWindowVisible()) busyBar_->StopBusy();
  {
    ScopedWriteLock write(&lock_);
    rows_ = std::move(stored->rows);
    rowCount_ = static_cast<int>(std::min(rows_.GetRecordCount(), kMaxWatchRows));
  }
  ShowRowsAndAlerts();
}

void CKivDesk_List_Zixuan3::PlaceBusyBar() {
  if (!busyBar_ || !busyBar_->m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  busyBar_->MoveWindow(client.Width() / 4, client.Height() / 3, client.Width() / 2, kWatchBusyBarHeight);
}

void CKivDesk_List_Zixuan3::OnShowWindow(BOOL show, UINT status) {
  CKivListCtrl::OnShowWindow(show, status);
  PlaceBusyBar();
  shown_ = show != FALSE;
}

void CKivDesk_List_Zixuan3::PlacePane(int mode, const RECT& rect) {
  if (!m_hWnd || mode < 0 || mode > 2) return;
  ShowWindow(SW_HIDE);
  if (mode == 0) {
    shown_ = false;
    return;
  }
  compact_ = mode == 1;
  MoveWindow(&rect);
  CKivListCtrl::SetFontIndirect(mode == 1 ? &UiTheme().lfSmall : &UiTheme().lfNormal);
  ShowWindow(SW_SHOW);
  SetAutoFitColumns(TRUE);
  Invalidate(FALSE);
  shown_ = true;
}

LRESULT CKivDesk_List_Zixuan3::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_WATCH_FORWARD) {
    OnFill(AdoptPosted<KivNetPack>(wParam));
    return 0;
  }
  return CKivListCtrl::OnMessage(msg, wParam, lParam);
}

void CKivDesk_List_Zixuan3::OnFill(std::unique_ptr<KivNetPack> posted) {
  if (busyBar_ && busyBar_->m_hWnd && busyBar_->IsWindowVisible()) busyBar_->StopBusy();
  bool fromPost = false;
  {
    ScopedWriteLock write(&lock_);
    fromPost = UpdateRows(std::move(posted));
  }
  if (!fromPost) {
    // Nobody logged in: the stored rows again, when the worker brings them.
    ReadStored();
    return;
  }
  ++postedFills_;
  ShowRowsAndAlerts();
  // Stored whole by the file writer, off this thread, through a temporary
  // file and a rename: a crash leaves the old rows, never half of the new
  // ones, and rows that did not change are not written again.
  OldReadLock read(&lock_);
  if (rowCount_ > 0) stored_.Store(rows_);
}

bool CKivDesk_List_Zixuan3::UpdateRows(std::unique_ptr<KivNetPack> posted) {
  const int64_t serverTime = services_.config ? services_.config->GetServerTime() : 0;
  if (!posted || serverTime < kLeastServerTime) return false;
  KivNetPack carried = CarryWatchRows(*posted, rows_);
  const int count = static_cast<int>(std::min(carried.GetRecordCount(), kMaxWatchRows));
  if (count != rowCount_) {
    rows_.Clear();
    rowCount_ = count;
  }
  if (count > 0) rows_ = std::move(carried);
  return true;
}

void CKivDesk_List_Zixuan3::ShowRowsAndAlerts() {
  const int hhmm = LocalHhmm();
  HWND parent = GetParent() ? GetParent()->GetSafeHwnd() : nullptr;
  bool foundNewSignals = false;
  {
    KivListFill fill(this, &lock_);
    const std::vector<WatchQuote> rows = ReadWatchQuotes(rows_);
    const int count = std::min(rowCount_, static_cast<int>(rows.size()));
    // Rows replaced only when their number changes, so the selection stays.
    if (count != GetRowCount()) fill.SetRowCount(count);
    for (int i = 0; i < count; ++i) {
      const WatchQuote& row = rows[static_cast<size_t>(i)];
      fill.SetRow(i, WatchListRowCells(row, i + 1, hhmm));
      const uint32_t fresh = NewAlertBits(row.quote.flags, row.previousFlags);
      if (fresh == 0) continue;
      if (!alertsHeldBack_ && row.quote.last > 0 && parent != nullptr) {
        // The main dialog shows the pop-up and frees the record; a failed
        // post frees it here.
        PostOwned(parent, WM_KIV_SHOW_ALERT, AlertFor(row.stock, services_.stocks), static_cast<LPARAM>(fresh));
      }
      foundNewSignals = true;
    }
    fill.Resort();
  }
  if (foundNewSignals) alertsHeldBack_ = false;
}

StockId CKivDesk_List_Zixuan3::StockAtRow(int row) {
  OldReadLock read(&lock_);
  if (row < 0 || row >= rowCount_ || row >= static_cast<int>(rows_.GetRecordCount())) return 0;
  return static_cast<StockId>(rows_.GetInt32(FIELD_STOCK_ID, row));
}

void CKivDesk_List_Zixuan3::OnRButtonDown(UINT flags, CPoint point) {
  CKivListCtrl::OnRButtonDown(flags, point);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.AppendMenu(MF_STRING, kWatchDeleteCommand, "删除自选股");
  CPoint screen = point;
  ClientToScreen(&screen);
  const UINT command =
      static_cast<UINT>(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
  if (command == kWatchDeleteCommand) DeleteSelected();
}

BOOL CKivDesk_List_Zixuan3::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kWatchDeleteCommand) {
    DeleteSelected();
    return TRUE;
  }
  return CKivListCtrl::OnCommand(wParam, lParam);
}

void CKivDesk_List_Zixuan3::DeleteSelected() {
  CWnd* parent = GetParent();
  if (parent && parent->m_hWnd) parent->SendMessage(WM_KIV_DELETE_OWN_STOCK, static_cast<WPARAM>(GetSelectedRow()), 0);
}

void CKivDesk_List_Zixuan3::OnLButtonDblClk(UINT flags, CPoint point) {
  // In the compact window the double click's first click opened it already,
  // and its release opens nothing again.
  if (compact_) {
    releaseOfDoubleClick_ = true;
  } else {
    OnRowDoubleClick(flags, point);
  }
  CKivListCtrl::OnLButtonDblClk(flags, point);
}

void CKivDesk_List_Zixuan3::OnLButtonUp(UINT flags, CPoint point) {
  // The compact window shows the clicked stock in the side dialog below.
  if (compact_ && !releaseOfDoubleClick_) OnRowDoubleClick(flags, point);
  releaseOfDoubleClick_ = false;
  CKivListCtrl::OnLButtonUp(flags, point);
}

void CKivDesk_List_Zixuan3::AutoFitColumns(CDC* dc) KIV_NO_THREAD_SAFETY_ANALYSIS {
  // The grid's rows change only on this thread, with the list's rows.
  int rows = 0;
  {
    OldReadLock read(&lock_);
    rows = rowCount_;
  }
  rows = std::min(rows, static_cast<int>(kMaxWatchRows));
  if (rows == 0 || GetColumnCount() != kWatchListColumns) return;
  std::vector<int> widths(kWatchListColumns);
  for (int c = 0; c < kWatchListColumns; ++c) {
    int w = dc->GetTextExtent(kWatchCaptions[c]).cx + 10;
    w = std::max(w, WidestText(dc, c, rows) + 10);
    widths[static_cast<size_t>(c)] = w;
  }
  const int signal = dc->GetTextExtent(kSignalColumnText).cx + 10;
  widths[1] = signal;
  widths[2] = signal;
  int leading = 0, rest = 0;
  for (int c = 0; c < kWatchListColumns; ++c) (c < 3 ? leading : rest) += widths[static_cast<size_t>(c)];
  CRect client;
  GetClientRect(&client);
  const int avail = client.Width() - kScrollBarSize;
  if (rest > 0 && leading + rest < avail) {
    // Only the columns from the name on take the room left.
    const double scale = static_cast<double>(avail - leading) / rest;
    for (int c = 3; c < kWatchListColumns; ++c) {
      widths[static_cast<size_t>(c)] = static_cast<int>(widths[static_cast<size_t>(c)] * scale);
    }
  }
  for (int c = 0; c < kWatchListColumns; ++c) SetColumnWidth(c, widths[static_cast<size_t>(c)]);
}
