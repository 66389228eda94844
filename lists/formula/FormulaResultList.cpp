#include "lists/formula/FormulaResultList.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "data/TextConvert.h"
#include "lists/ListIds.h"
#include "lists/common/ListRowCells.h"
#include "net/KivMessages.h"
#include "platform/post/Posting.h"
#include "platform/sys/Thread.h"
#include "shell/plugins/KivListFill.h"

namespace kiv {

namespace {

std::atomic<int> g_runningScans{0};

constexpr int kNameBytes = 16;
constexpr int kRecordBytes = 20;
constexpr int kColumnWidths[3] = {40, 70, 90};

// What a scan's worker works with: values copied on the UI thread, the
// handle it reports to and the socket it shares with the list.
struct FormulaScanJob {
  HWND hwnd = nullptr;
  std::shared_ptr<CKivBlockingSocket> socket;
  BlockRequestFields fields;
  BlockContext context;
};

UINT FormulaScanThread(void* param) {
  std::unique_ptr<FormulaScanJob> job(static_cast<FormulaScanJob*>(param));
  // Every outcome is posted to the handle: the result (freed by the post
  // when the list is gone), a failure or the end of the link.
  BlockingRequest(job->hwnd, *job->socket, job->fields, job->context);
  job.reset();
  g_runningScans.fetch_sub(1);
  return 0;
}

void ConvertName(WCHAR* buffer, int bytes) { WideToAnsiInPlace(buffer, bytes); }

}  // namespace

std::vector<FormulaRow> FormulaRowsOf(const char* body) {
  std::vector<FormulaRow> rows;
  if (body == nullptr) return rows;
  uint32_t count = 0;
  std::memcpy(&count, body + 16, sizeof count);
  rows.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const char* record = body + 20 + size_t(i) * kRecordBytes;
    FormulaRow row;
    std::memcpy(&row.stock, record, sizeof row.stock);
    // Zero-filled, but a full name has no terminator.
    row.name.assign(record + 4, strnlen(record + 4, kNameBytes));
    rows.push_back(std::move(row));
  }
  return rows;
}

int FormulaResultList::RunningScans() { return g_runningScans.load(); }

bool FormulaResultList::WaitForScans(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (g_runningScans.load() > 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

FormulaResultList::FormulaResultList(const FormulaScanServices& services)
    : services_(services), socket_(std::make_shared<CKivBlockingSocket>()) {}

FormulaResultList::~FormulaResultList() {
  // The window goes first, so that no handler of it runs on a half-deleted
  // object; nothing derives from this list.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL FormulaResultList::CreateList(CWnd* parent, const RECT& rect, UINT id) {
  if (!Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  SetUpColumns();
  return TRUE;
}

void FormulaResultList::SetUpColumns() {
  const char* const captions[3] = {" ", "代码", "名称"};
  SetColumnCount(3);
  for (int col = 0; col < 3; ++col) {
    SetColumn(col, ListHeaderCell(captions[col]));
    SetColumnWidth(col, kColumnWidths[col]);
  }
  SetFrozenColumnCount(1);
}

uint32_t FormulaResultList::ConditionMask() {
  OldReadLock read(&lock_);
  return conditionMask_;
}

std::vector<FormulaRow> FormulaResultList::Rows() {
  OldReadLock read(&lock_);
  return rows_;
}

bool FormulaResultList::StartFormulaPicking(uint32_t mask) {
  if (scanning_ || !::IsWindow(m_hWnd)) return false;
  {
    ScopedWriteLock write(&lock_);
    conditionMask_ = mask;
  }
  KillTimer(kFormulaRefreshTimer);
  KillTimer(kFormulaSecondTimer);

  auto job = std::make_unique<FormulaScanJob>();
  job->hwnd = m_hWnd;
  job->socket = socket_;
  job->fields.kind = kFormulaRequestKind;
  job->fields.subKind = kFormulaRequestSubKind;
  job->fields.selector = kFormulaRequestSelector;
  job->fields.value = mask;
  job->context.servers = services_.servers;
  job->context.label = services_.label;
  job->context.convertName = &ConvertName;
  job->context.timings = services_.timings;
  g_runningScans.fetch_add(1);
  if (!AfxBeginThread(FormulaScanThread, job.get())) {
    g_runningScans.fetch_sub(1);
    return false;
  }
  // The thread frees the job.
  job.release();
  scanning_ = true;
  ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  return true;
}

void FormulaResultList::EndScan() {
  scanning_ = false;
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

BOOL FormulaResultList::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (scanning_) {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    return TRUE;
  }
  return CKivListCtrl::OnSetCursor(wnd, hitTest, message);
}

void FormulaResultList::OnDestroy() {
  // A scan still running reports to a handle that is gone: its post fails.
  if (scanning_) EndScan();
  CKivListCtrl::OnDestroy();
}

LRESULT FormulaResultList::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_FORMULA_RESULT: OnFormulaResult(AdoptPosted<char[]>(wParam)); return 0;
    case WM_KIV_REQUEST_FAILED:
    case WM_KIV_REQUEST_ENDED: EndScan(); return 0;
    default: return CKivListCtrl::OnMessage(msg, wParam, lParam);
  }
}

void FormulaResultList::OnFormulaResult(std::unique_ptr<char[]> body) {
  EndScan();
  if (!body) return;
  std::vector<FormulaRow> rows = FormulaRowsOf(body.get());
  {
    KivListFill fill(this, &lock_);
    fill.SetRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
      const FormulaRow& row = rows[r];
      const COLORREF colour = kListUnwatchedColour;
      const std::array<KivListCell, 3> cells = {ListNumberCell(static_cast<int>(r) + 1, row.stock),
                                                ListCodeCell(row.stock, colour),
                                                ListNameCell(row.name, kNameBytes, row.stock, colour)};
      fill.SetRow(static_cast<int>(r), cells);
    }
    fill.Resort();
    rows_ = std::move(rows);
  }
  Invalidate(FALSE);
}

void FormulaResultList::OnLButtonDblClk(UINT flags, CPoint point) {
  // A double-click on the scroll bar is two presses of it, nothing more.
  if (IsCursorOffScrollBar()) OnRowDoubleClick(flags, point);
  CKivListCtrl::OnLButtonDblClk(flags, point);
}

}  // namespace kiv
