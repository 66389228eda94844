/*
 * Hosts the main-force page: a tab strip, one pool list and two ranking lists, inflow and outflow.
 * The first two tabs show the pool list with the matching data type. The ranking tabs show both
 * ranking lists, each set to the same period. OnSelect records the tab, drives the matching lists
 * to reload, then LayOut shows or hides each list for the page's form. PlaceContent resyncs the
 * pool's type before laying out.
 */
#include "lists/mainforce/KivDesk_Wnd_Zhuli.h"

#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "lists/model/MainForceLists.h"
#include "net/DataTypes.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/ShellIds.h"

using namespace kiv;

namespace {

// The last, empty text is placed on the strip, but OnSelect refuses its index.
const char* const kTabTexts[CKivDesk_Wnd_Zhuli::kTabCount] = {"主力吸筹", "主力吐货", "1日排行", "5日排行",
                                                              "10日排行", "20日排行", ""};

}  // namespace

CKivDesk_Wnd_Zhuli::CKivDesk_Wnd_Zhuli(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

CKivDesk_Wnd_Zhuli::~CKivDesk_Wnd_Zhuli() { DestroyWindow(); }

int32_t CKivDesk_Wnd_Zhuli::PoolTypeOfTab() const {
  // Tab 1 picks the distributing pool; every other tab index gives the accumulating one.
  return static_cast<int32_t>(selected_ == 1 ? DT_ZHULI_POOL_OUT : DT_ZHULI_POOL_IN);
}

ListPage::StripItems CKivDesk_Wnd_Zhuli::StripLayout() const {
  return {"CKivDesk_Tab_Zhuli", kIdcZhuliTab, std::vector<const char*>(std::begin(kTabTexts), std::end(kTabTexts)),
          kTabCount};
}

bool CKivDesk_Wnd_Zhuli::CreateContent() {
  const CRect client = Client();
  const int half = client.Width() / 2;
  // Each list is made hidden, so it asks for nothing until it is shown.
  const CRect left(client.left, StripHeight(), client.right - 1 - half, client.bottom - 1);
  const CRect right(half, StripHeight(), client.right - 1, client.bottom - 1);
  auto pool = std::make_unique<CKivDesk_List_ZhuliPool>(Services());
  // A failed Create leaves the member null; the calls below and in OnSelect and PlaceContent check
  // for it or pass null on.
  if (pool->Create(nullptr, "Kiv_List_Zhuli_Pool", WS_CHILD, left, this, kIdcZhuliPool)) pool_ = std::move(pool);
  auto inflow = std::make_unique<CKivDesk_List_Zhuli>(Services(), kZhuliInflow);
  if (inflow->Create(nullptr, "Kiv_List_Zhuli_Down", WS_CHILD, left, this, kIdcZhuliInflow)) {
    inflow_ = std::move(inflow);
  }
  auto outflow = std::make_unique<CKivDesk_List_Zhuli>(Services(), kZhuliOutflow);
  if (outflow->Create(nullptr, "Kiv_List_Zhuli_Up", WS_CHILD, right, this, kIdcZhuliOutflow)) {
    outflow_ = std::move(outflow);
  }
  SetListFont(pool_.get(), true);
  SetListFont(inflow_.get(), true);
  SetListFont(outflow_.get(), true);
  // The page opens on the accumulating pool tab, which also lays the lists out.
  OnSelect(0);
  return true;
}

void CKivDesk_Wnd_Zhuli::OnSelect(int item) {
  // Negative indexes and the last, empty tab are ignored, with nothing changed.
  if (item < 0 || item >= kTabCount - 1) return;
  selected_ = item;
  // ShowStripItem runs only when the strip shows another item, so a selection made on the strip is
  // not set again.
  if (Strip() && Strip()->GetCurSel() != item) ShowStripItem(item);
  if (PoolTab()) {
    if (pool_) {
      pool_->SetDataType(PoolTypeOfTab());
      pool_->Refresh();
    }
  } else {
    for (CKivDesk_List_Zhuli* list : {inflow_.get(), outflow_.get()}) {
      if (!list) continue;
      // Both ranking lists get the same period; the tab at kFirstRankingTab is period 0.
      list->SetPeriod(item - kFirstRankingTab);
      list->ApplyPeriod();
    }
  }
  LayOut();
}

void CKivDesk_Wnd_Zhuli::LayOut() {
  // Form 1, the compact one, has no strip and starts at the top. Form 2 leaves the strip's height
  // above. Mode 0 hides every list while the page is hidden.
  const int form = Compact() ? 1 : 2;
  const int mode = IsPageShown() ? form : 0;
  const CRect client = Client();
  const int width = client.Width();
  const int top = form == 1 ? 0 : StripHeight();
  const CRect whole(0, top, width, client.bottom);
  const CRect left(0, top, width - 1 - width / 2, client.bottom);
  // With a width of 800, left covers 0 to 399 and right covers 400 to 800.
  const CRect right(width / 2, top, width, client.bottom);
  PlaceList(pool_.get(), PoolTab() ? mode : 0, whole);
  // In the compact form the inflow list takes the whole area and the outflow list stays hidden.
  PlaceList(inflow_.get(), PoolTab() ? 0 : mode, form == 1 ? whole : left);
  PlaceList(outflow_.get(), PoolTab() || form == 1 ? 0 : mode, right);
}

void CKivDesk_Wnd_Zhuli::PlaceContent(int /*mode*/) {
  // When the pool's key no longer matches the selected tab, the pool is set back to it and
  // reloaded before layout. The mode passed in is unused, since LayOut reads IsPageShown itself.
  if (PoolTab() && pool_ && pool_->ListKind() != PoolTypeOfTab()) {
    pool_->SetDataType(PoolTypeOfTab());
    pool_->Refresh();
  }
  LayOut();
}
