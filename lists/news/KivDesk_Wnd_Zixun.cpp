/*
 * Runs the news page. CreateContent makes the two lists and starts a worker that fetches the
 * titles, holding only the page's handle and the host. The text comes back as WM_KIV_NEWS_TEXT;
 * OnNewsText decodes it, and FillTitles deals the records alternately to the left and right lists.
 * PlaceContent splits the client area into halves or gives the left list the whole page, and the
 * focus message clears the other list's selection.
 */
#include "lists/news/KivDesk_Wnd_Zixun.h"

#include <array>
#include <utility>

#include "data/CheckThreadDone.h"
#include "data/WorkerFetches.h"
#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/common/ListRowCells.h"
#include "lists/model/NewsTitles.h"
#include "net/KivMessages.h"
#include "platform/post/Posting.h"
#include "shell/chrome/KivDesk_Dlg_Zixun.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/KivListFill.h"

using namespace kiv;

namespace {

// The news fetch's job: the handle to report to and the host, copied on
// the UI thread; the worker frees it.
struct NewsFetchJob {
  HWND hwnd = nullptr;
  std::string webHost;
};

// The job is owned from the first line, so it is freed on every return; the thread's exit code is
// FetchStockNews's result.
UINT NewsFetchThread(void* param) {
  std::unique_ptr<NewsFetchJob> job(static_cast<NewsFetchJob*>(param));
  if (!job) return 0;
  return static_cast<UINT>(FetchStockNews(job->hwnd, job->webHost));
}

void FillTitles(CKivDesk_List_Zixun* list, const std::vector<NewsTitle>& titles, size_t first) {
  const COLORREF colour = UiTheme().clrText;
  KivListFill fill(list);
  // Rows are ceil((size - first) / 2). With 5 titles the left list (first 0) gets (5+1)/2 = 3
  // rows, records 0, 2 and 4, and the right list (first 1) gets (5-1+1)/2 = 2 rows, records 1 and
  // 3. No titles with first 0 gives 0 rows.
  const int rows = static_cast<int>((titles.size() - first + 1) / 2);
  fill.SetRowCount(rows);
  for (int r = 0; r < rows; ++r) {
    const NewsTitle& title = titles[first + 2 * static_cast<size_t>(r)];
    const std::array<KivListCell, 2> cells = {ListTextCell(title.title, colour, 0),
                                              ListTextCell(title.time, colour, 0)};
    fill.SetRow(r, cells);
  }
}

}  // namespace

CKivDesk_Wnd_Zixun::CKivDesk_Wnd_Zixun(const ListServices& services, std::string webHost)
    : ListPage({}, services), webHost_(std::move(webHost)) {}

CKivDesk_Wnd_Zixun::~CKivDesk_Wnd_Zixun() { DestroyWindow(); }

CRect CKivDesk_Wnd_Zixun::LeftHalf() const {
  CRect client;
  GetClientRect(&client);
  // Both halves start one pixel below the top and meet at the midpoint with a one-pixel gap: for a
  // client from 0 to 801, the left half is 0..400 and the right half 401..801.
  return CRect(client.left, client.top + 1, (client.left + client.right) / 2, client.bottom);
}

CRect CKivDesk_Wnd_Zixun::RightHalf() const {
  CRect client;
  GetClientRect(&client);
  return CRect((client.left + client.right) / 2 + 1, client.top + 1, client.right, client.bottom);
}

// Only lists not yet made are created, so a failed one leaves its slot empty; every call starts a
// fetch.
bool CKivDesk_Wnd_Zixun::CreateContent() {
  if (!left_) {
    auto list = std::make_unique<CKivDesk_List_Zixun>();
    if (list->CreateList("KIV_LIST_ZIXUN1", WS_CHILD | WS_VISIBLE, LeftHalf(), this, kIdcZixunLeft)) {
      SetListFont(list.get(), true);
      left_ = std::move(list);
    }
  }
  if (!right_) {
    auto list = std::make_unique<CKivDesk_List_Zixun>();
    if (list->CreateList("KIV_LIST_ZIXUN1", WS_CHILD | WS_VISIBLE, RightHalf(), this, kIdcZixunRight)) {
      SetListFont(list.get(), true);
      right_ = std::move(list);
    }
  }
  StartFetch();
  return true;
}

bool CKivDesk_Wnd_Zixun::FetchRunning() { return CheckThreadDone(fetch_) == 0; }

void CKivDesk_Wnd_Zixun::StartFetch() {
  if (!CheckThreadDone(fetch_)) return;  // the running fetch reports in its time
  auto job = std::make_unique<NewsFetchJob>();
  job->hwnd = m_hWnd;
  job->webHost = webHost_;
  // The job is handed over only when the thread starts; otherwise the unique_ptr frees it here.
  fetch_ = AfxBeginThread(NewsFetchThread, job.get());
  if (fetch_) job.release();  // the worker frees it
}

void CKivDesk_Wnd_Zixun::OnNewsText(std::unique_ptr<char[]> text, size_t length) {
  // Without the text or either list, the text is dropped.
  if (!text || !left_ || !right_) return;
  const std::vector<NewsTitle> titles = DecodeNewsTitles(text.get(), length);
  // Record i on row i / 2 of the left list when i is even, of the right one
  // when odd.
  FillTitles(left_.get(), titles, 0);
  // With at most one title, the right list is emptied rather than left holding older rows.
  if (titles.size() > 1) {
    FillTitles(right_.get(), titles, 1);
  } else {
    KivListFill clear(right_.get());
    clear.SetRowCount(0);
  }
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Zixun::PlaceContent(int mode) {
  if (mode == 1) {
    PlaceList(left_.get(), 1, Client());
    if (right_) right_->ShowWindow(SW_HIDE);
    return;
  }
  // Titles over 7/10 of each half, times over the rest.
  const CRect halves[2] = {LeftHalf(), RightHalf()};
  CKivDesk_List_Zixun* lists[2] = {left_.get(), right_.get()};
  for (int i = 0; i < 2; ++i) {
    if (!lists[i]) continue;
    PlaceList(lists[i], 2, halves[i]);
    lists[i]->SetAutoFitColumns(FALSE);
    // Autofit is turned off so the fixed split holds: a half 500 wide gets a title column of 350
    // and a time column of 150.
    lists[i]->SetColumnWidth(0, halves[i].Width() * 7 / 10);
    lists[i]->SetColumnWidth(1, halves[i].Width() * 3 / 10);
  }
}

void CKivDesk_Wnd_Zixun::OnPageShown(bool shown) {
  if (left_) left_->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  if (right_) right_->ShowWindow(shown && !Compact() ? SW_SHOW : SW_HIDE);
}

void CKivDesk_Wnd_Zixun::OnTimer(UINT_PTR id) {
  // The page's own timer id is swallowed; every other id goes on to ListPage.
  if (id == kZixunTimer) return;
  ListPage::OnTimer(id);
}

LRESULT CKivDesk_Wnd_Zixun::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KIV_NEWS_TEXT: {
      std::unique_ptr<char[]> text = AdoptPosted<char[]>(wParam);
      // A length of zero or below counts as 0.
      OnNewsText(std::move(text), lParam > 0 ? static_cast<size_t>(lParam) : 0);
      return 0;
    }
    case WM_KIV_REQUEST_FAILED:
    case WM_KIV_REQUEST_ENDED: return 0;  // nothing shows; the next creation asks again
    case WM_KIV_LIST_FOCUSED: {
      // The other list loses its selection.
      if (wParam == kIdcZixunLeft && right_) right_->SetSelectedRow(-1);
      if (wParam == kIdcZixunRight && left_) left_->SetSelectedRow(-1);
      return 0;
    }
    case WM_KIV_NEWS_DIALOG: {
      CKivDesk_Dlg_Zixun dialog(this);
      dialog.DoModal();
      return 0;
    }
    default: return ListPage::OnMessage(msg, wParam, lParam);
  }
}
