/*
 * Builds the formula-picking page. CreateContent sizes the button row from the header and face
 * bitmaps. It then places three pictures in a left column, the result list to their right and two
 * owner-drawn buttons on top. OnSize keeps the list placed by ListRect. WM_KIV_SELECT routes a
 * button id to OnButtonClicked, which runs the condition dialog and starts a scan.
 */
#include "lists/formula/KivDesk_Wnd_ZHXG.h"

#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/formula/KivDesk_Dlg_GSXG.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/ShellIds.h"

using namespace kiv;

namespace {

UINT ResourceAt(const std::vector<UINT>& resources, size_t index) {
  // A short resources vector leaves the missing ids at 0 instead of reading past its end.
  return index < resources.size() ? resources[index] : 0;
}

const char* const kButtonCaptions[2] = {"公式选股", "公式管理"};

template <class Window>
void DestroyOwned(std::unique_ptr<Window>& window) {
  if (!window) return;
  // A window already destroyed is skipped; the object is freed either way.
  if (::IsWindow(window->m_hWnd)) window->DestroyWindow();
  window.reset();
}

}  // namespace

CKivDesk_Wnd_ZHXG::CKivDesk_Wnd_ZHXG(const std::vector<UINT>& resources, const FormulaScanServices& services)
    : ListPage(resources, ListServices()),
      headerBitmap_(ResourceAt(resources, 0)),
      buttonIds_{ResourceAt(resources, 1), ResourceAt(resources, 2)},
      normalFace_(ResourceAt(resources, 3)),
      activeFace_(ResourceAt(resources, 4)),
      extraResource_(ResourceAt(resources, 5)),
      services_(services) {}

CKivDesk_Wnd_ZHXG::~CKivDesk_Wnd_ZHXG() {
  // Each child's window is destroyed before its object is deleted, and all of them before the
  // page's own window.
  DestroyOwned(list_);
  for (auto& button : buttons_) DestroyOwned(button);
  for (auto& picture : pictures_) DestroyOwned(picture);
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

bool CKivDesk_Wnd_ZHXG::CreateContent() {
  CBitmap header;
  // -1 marks a header that failed to load, and ListRect and the buttons then use a row height of
  // 0.
  buttonHeight_ = header.LoadBitmap(headerBitmap_) ? header.GetSize().cy : -1;
  CBitmap face;
  buttonWidth_ = face.LoadBitmap(normalFace_) ? face.GetSize().cx : 0;

  // The pictures first: the buttons made after them lie above them.
  for (int i = 0; i < 3; ++i) {
    pictureBitmaps_[i].LoadBitmap(kIdbFormulaPictures[i]);
    pictures_[i] = std::make_unique<CStatic>();
    // Picture i spans y from i to i+1 picture heights; for example, picture 1 starts at one
    // picture height from the top.
    const CRect place(0, kFormulaPictureHeight * i, kFormulaPictureWidth, kFormulaPictureHeight * (i + 1));
    if (pictures_[i]->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, place, this, kIdcFormulaPictureFirst + i)) {
      pictures_[i]->SetBitmap(static_cast<HBITMAP>(pictureBitmaps_[i].GetSafeHandle()));
    }
  }

  CRect client;
  GetClientRect(&client);
  list_ = std::make_unique<FormulaResultList>(services_);
  // A list that fails to create is dropped, and every later use checks list_ for null.
  if (!list_->CreateList(this, ListRect(client.Width(), client.Height()), kIdcFormulaResultList)) list_.reset();
  if (list_) SetListFont(list_.get(), true);

  const int height = buttonHeight_ > 0 ? buttonHeight_ : 0;
  for (int i = 0; i < 2; ++i) {
    buttons_[i] = std::make_unique<CKivDesk_Button>(normalFace_, activeFace_, kButtonCaptions[i]);
    // Button i spans x from i to i+1 face widths; with a face 80 wide, the second button covers 80
    // to 160.
    const CRect place(buttonWidth_ * i, 0, buttonWidth_ * (i + 1), height);
    if (!buttons_[i]->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place, this, buttonIds_[i])) {
      buttons_[i].reset();
    }
  }
  return true;
}

CRect CKivDesk_Wnd_ZHXG::ListRect(int cx, int cy) const {
  const int top = buttonHeight_ > 0 ? buttonHeight_ : 0;
  // The max calls keep the rectangle from inverting: a client narrower than the pictures or
  // shorter than the row gives zero width or height.
  return CRect(kFormulaPictureWidth, top, std::max(kFormulaPictureWidth, cx), std::max(top, cy));
}

void CKivDesk_Wnd_ZHXG::OnSize(UINT type, int cx, int cy) {
  ListPage::OnSize(type, cx, cy);
  // The list is moved here because its place depends on the button row height, not only on the
  // client size.
  if (list_ && ::IsWindow(list_->m_hWnd)) list_->MoveWindow(ListRect(cx, cy));
}

void CKivDesk_Wnd_ZHXG::DrawOver(CDC& dc, const CRect& client) { dc.FillSolidRect(&client, kBackground); }

void CKivDesk_Wnd_ZHXG::OnPageShown(bool shown) {
  // Hiding the page hides the list too, so ForwardWheel's visibility check skips it.
  if (list_ && ::IsWindow(list_->m_hWnd)) list_->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CKivDesk_Wnd_ZHXG::OnButtonClicked(WPARAM id) {
  // Only the first button acts; any other id is ignored.
  if (id != buttonIds_[0]) return;
  // Without a result list nothing is asked; while a scan runs, nothing new.
  if (!list_ || list_->Scanning()) return;
  CKivDesk_Dlg_GSXG dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // The list may have gone with the page while the dialog ran.
  if (list_) list_->StartFormulaPicking(dialog.GetResultMask());
}

LRESULT CKivDesk_Wnd_ZHXG::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KIV_SELECT) {
    OnButtonClicked(wParam);
    return 0;
  }
  return ListPage::OnMessage(msg, wParam, lParam);
}
