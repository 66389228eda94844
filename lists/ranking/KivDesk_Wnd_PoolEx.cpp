/*
 * Page of stock pools: a tab strip picks one of five items, and the page shows that item's lists
 * beneath it. The two pool lists are made with the page and are pointed at new kinds on each
 * choice of items 0, 1 and 4. The three return-rate lists and the opportunity list are made the
 * first time their item is chosen. OnSelect records the item, builds whatever is missing and calls
 * LayOut, which places the selected item's lists for the current mode and hides every other list.
 * DrawOver then paints the band captions from the same selected_ and BandRect.
 */
#include "lists/ranking/KivDesk_Wnd_PoolEx.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "lists/ListIds.h"
#include "lists/ranking/IncomeRateRowCells.h"
#include "platform/gdi/Canvas.h"
#include "platform/gdi/GdiTypes.h"

using namespace kiv;

namespace {

// Strip captions by item index. The strip is given kItems items, so the items after these five
// stay blank.
const char* const kPoolItemCaptions[] = {"短线做多", "短线做空", "多空点收益排行", "中线做多", "小时多空"};

struct PoolItemKinds {
  int left, right;
  const char* leftBand;
  const char* rightBand;
};

// The pool items: 0, 1 and 4.
const PoolItemKinds* KindsOf(int item) {
  // Each row holds the left and right list kinds, then the band captions over those lists. The
  // rows follow items 0, 1 and 4 in that order.
  static const PoolItemKinds kKinds[] = {
      {0, 1, "做多池", "做多预选池"}, {2, 3, "做空池", "做空预选池"}, {6, 7, "小时做多池", "小时做空池"}};
  if (item == 0) return &kKinds[0];
  if (item == 1) return &kKinds[1];
  if (item == 4) return &kKinds[2];
  // Items 2 and 3 have no pool pair. This null is how OnSelect and DrawOver tell them apart from
  // the pool items.
  return nullptr;
}

}  // namespace

CKivDesk_Wnd_PoolEx::CKivDesk_Wnd_PoolEx(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

CKivDesk_Wnd_PoolEx::~CKivDesk_Wnd_PoolEx() { DestroyWindow(); }

ListPage::StripItems CKivDesk_Wnd_PoolEx::StripLayout() const {
  return {"CKivDesk_Tab_PoolEx", kIdcPoolStrip,
          std::vector<const char*>(std::begin(kPoolItemCaptions), std::end(kPoolItemCaptions)), kItems};
}

bool CKivDesk_Wnd_PoolEx::CreateContent() {
  const CRect below = BelowStrip();
  left_ = std::make_unique<CKivDesk_List_Pool>(Services(), 0);
  // The left list starts visible and the right one hidden, both filling the area below the strip.
  // Their kinds 0 and 1 match the initial selected_ of 0; LayOut moves them once the page is
  // placed.
  if (!left_->Create(nullptr, "KIV_LIST_POOL", WS_CHILD | WS_VISIBLE, below, this, kIdcPoolLeftList)) return false;
  right_ = std::make_unique<CKivDesk_List_Pool>(Services(), 1);
  if (!right_->Create(nullptr, "KIV_LIST_POOL_PRE", WS_CHILD, below, this, kIdcPoolRightList)) return false;
  SetListFont(left_.get(), true);
  SetListFont(right_.get(), true);
  return true;
}

void CKivDesk_Wnd_PoolEx::MakeIncomeRateLists() {
  for (int slot = 0; slot < 3; ++slot) {
    auto& list = incomeRate_[static_cast<size_t>(slot)];
    // Slots already made are kept. A slot whose Create failed is reset and skipped, so the next
    // choice of the item tries it again.
    if (list) continue;
    char name[32];
    std::snprintf(name, sizeof name, "KIV_LIST_INCOMERATE_%d", slot);
    list = std::make_unique<CKivDesk_List_IncomeRate>(Services(), slot);
    if (!list->Create(nullptr, name, WS_CHILD, BelowStrip(), this, kIdcIncomeRateList + static_cast<UINT>(slot))) {
      list.reset();
      continue;
    }
    SetListFont(list.get(), true);
  }
}

void CKivDesk_Wnd_PoolEx::MakeOpportunityList() {
  if (opportunity_) return;
  auto list = std::make_unique<CKivDesk_List_Pool>(Services(), 5);
  // The list is stored only after Create succeeds, so a failure leaves opportunity_ null and a
  // later choice of the item retries.
  if (!list->Create(nullptr, "KIV_LIST_POOL_PRE", WS_CHILD, BelowStrip(), this, kIdcOpportunityList)) return;
  SetListFont(list.get(), true);
  opportunity_ = std::move(list);
}

void CKivDesk_Wnd_PoolEx::OnSelect(int item) {
  // Only items 0 to 4 are acted on; anything else, including the uncaptioned item 5, leaves the
  // page as it was.
  if (item < 0 || item > 4) return;
  selected_ = item;
  ShowStripItem(item);
  if (const PoolItemKinds* kinds = KindsOf(item)) {
    left_->SetPoolColumns(kinds->left);
    right_->SetPoolColumns(kinds->right);
    // Both lists are given their new kinds before reloading, so each reload reads the kind just
    // set.
    left_->ReloadPoolList();
    right_->ReloadPoolList();
  } else if (item == kIncomeRateItem) {
    MakeIncomeRateLists();
  } else {
    MakeOpportunityList();
  }
  LayOut();
  // Invalidate without erasing repaints the band captions through DrawOver for the new item.
  Invalidate(FALSE);
}

CRect CKivDesk_Wnd_PoolEx::IncomeRateThird(const CRect& client, int slot) {
  const int width = client.Width() / 3;
  // Slots step by width plus one, which leaves a one-pixel gap. For example, a client 900 wide
  // starting at 0 gives a width of 300: slot 0 spans 0 to 300 and slot 1 spans 301 to 601.
  const int left = client.left + slot * (width + 1);
  return CRect(left, client.top, left + width, client.bottom);
}

CRect CKivDesk_Wnd_PoolEx::BandRect() const {
  // A band exists only outside mode 1, and only for the pool items and the return-rate item. The
  // opportunity item and mode 1 give an empty rectangle, which DrawOver takes as nothing to draw.
  if ((!HasBand() && selected_ != kIncomeRateItem) || Mode() == 1) return CRect();
  CRect band = BelowStrip();
  // The band is at most kPoolBandHeight tall and never runs past the bottom of the area below the
  // strip.
  band.bottom = std::min(band.bottom, band.top + kPoolBandHeight);
  return band;
}

void CKivDesk_Wnd_PoolEx::LayOut() {
  // Until the first placement the lists stay as made: the left one shown.
  if (!m_hWnd || !left_ || Mode() == 0) return;
  const int mode = Mode();
  CRect client;
  GetClientRect(&client);
  const bool shown = IsPageShown();
  // keep collects the lists that the mode and item want visible; every other list is hidden by the
  // loop at the end.
  std::vector<CWnd*> keep;
  if (mode == 1) {
    // The item's main list alone over the page.
    ListBase* main = selected_ == kIncomeRateItem    ? static_cast<ListBase*>(incomeRate_[0].get())
                     : selected_ == kOpportunityItem ? static_cast<ListBase*>(opportunity_.get())
                                                     : static_cast<ListBase*>(left_.get());
    // main is null when the item's list failed to be made, and then nothing is placed.
    if (main && shown) PlaceList(main, 1, client);
    keep.push_back(main);
  } else {
    const CRect below = BelowStrip();
    if (HasBand()) {
      CRect lists = below;
      // The pool lists start under the band, clamped so that top never passes bottom on a short
      // page. The two halves meet at the client's middle with one pixel between them.
      lists.top = std::min(lists.bottom, lists.top + kPoolBandHeight);
      const int middle = (client.left + client.right) / 2;
      if (shown) {
        PlaceList(left_.get(), 2, CRect(client.left, lists.top, middle, lists.bottom));
        PlaceList(right_.get(), 2, CRect(middle + 1, lists.top, client.right, lists.bottom));
      }
      keep = {left_.get(), right_.get()};
    } else if (selected_ == kIncomeRateItem) {
      for (int slot = 0; slot < 3; ++slot) {
        ListBase* list = incomeRate_[static_cast<size_t>(slot)].get();
        const CRect third = IncomeRateThird(client, slot);
        // The three lists sit under the band, each in the third given by IncomeRateThird, the same
        // thirds DrawOver captions.
        if (shown) PlaceList(list, 2, CRect(third.left, below.top + kPoolBandHeight, third.right, below.bottom));
        keep.push_back(list);
      }
    } else {
      if (shown) PlaceList(opportunity_.get(), 2, below);
      keep.push_back(opportunity_.get());
    }
  }
  std::vector<ListBase*> all = {left_.get(), right_.get(), opportunity_.get()};
  for (auto& list : incomeRate_) all.push_back(list.get());
  for (ListBase* list : all) {
    const bool kept = std::find(keep.begin(), keep.end(), list) != keep.end();
    // While the page is hidden, every list is parked, kept or not. Lists never made, or whose
    // window is gone, are skipped.
    if (!kept || !shown) {
      if (list && list->m_hWnd) list->PlacePane(0, CRect());
    }
  }
}

std::vector<CWnd*> CKivDesk_Wnd_PoolEx::WheelTargets() {
  // The wheel reaches only the lists the selected item shows in full mode, in this order.
  if (selected_ == kIncomeRateItem) return {incomeRate_[0].get(), incomeRate_[1].get(), incomeRate_[2].get()};
  if (selected_ == kOpportunityItem) return {opportunity_.get()};
  return {left_.get(), right_.get()};
}

// The band's captions over its lists: the two pools' names over their
// halves, or over each return-rate list the caption of the period it ranks
// (its own return column's), so that the three lists tell apart.
void CKivDesk_Wnd_PoolEx::DrawOver(CDC& dc, const CRect& client) {
  const CRect band = BandRect();
  if (band.IsRectEmpty()) return;
  std::vector<std::pair<CRect, const char*>> parts;
  // The pool items split the band at the client's middle, as LayOut splits their lists. The
  // return-rate item takes each slot's caption through the slot's period and that period's return
  // column.
  if (const PoolItemKinds* kinds = KindsOf(selected_)) {
    const int middle = (client.left + client.right) / 2;
    parts = {{CRect(band.left, band.top, middle, band.bottom), kinds->leftBand},
             {CRect(middle + 1, band.top, band.right, band.bottom), kinds->rightBand}};
  } else if (selected_ == kIncomeRateItem) {
    for (int slot = 0; slot < 3; ++slot) {
      const CRect third = IncomeRateThird(client, slot);
      parts.push_back({CRect(third.left, band.top, third.right, band.bottom),
                       kIncomeRateCaptions[IncomeRateColumnOfPeriod(IncomeRatePeriodOfSlot(slot))]});
    }
  }
  gdi::ScopedSelect font(dc, &PageFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kPageCaptionText);
  for (const auto& [rect, caption] : parts) {
    // Each caption area is filled black under the transparent text. The text starts 10 pixels in
    // and is centred vertically on one line.
    dc.FillSolidRect(&rect, 0x000000);
    CRect text = rect;
    text.left += 10;
    dc.DrawText(caption, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}
