// CKivDesk_Wnd_PoolEx: page 1, the stock pools. A strip ("CKivDesk_Tab_PoolEx",
// 561) chooses what the page shows:
//
//   item  caption          lists                           band captions
//   0     短线做多         left pool kind 0, right kind 1  做多池 / 做多预选池
//   1     短线做空         left kind 2, right kind 3       做空池 / 做空预选池
//   2     多空点收益排行   the three return-rate lists     each its period's
//                                                          return caption
//   3     中线做多         the opportunity pool (kind 5)   -
//   4     小时多空         left kind 6, right kind 7       小时做多池 / 小时做空池
//
// The two pool lists ("KIV_LIST_POOL" 562, "KIV_LIST_POOL_PRE" 563) are made
// with the page; the return-rate lists (564 + slot) and the opportunity
// list (578) at the first choice of their item, once.
//
// Placement: 0 hides the page; 1 (compact) the item's main list alone in
// the small font (return-rate slot 0 for item 2, else the left pool list);
// 2 (full) the strip, then the item's lists in the large font: the two pools
// left and right under a 25-pixel band with their captions, the three
// return-rate lists side by side under a band that names the period each
// ranks (季度收益率, 半年收益率, 年收益率), or the opportunity list alone.
//
// Ownership: the main dialog. Threads: the UI thread.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "lists/common/ListPage.h"
#include "lists/ranking/KivDesk_List_IncomeRate.h"
#include "lists/ranking/KivDesk_List_Pool.h"

class CKivDesk_Wnd_PoolEx final : public kiv::ListPage {
 public:
  static constexpr int kItems = 6;  // item 5 has no caption
  static constexpr int kIncomeRateItem = 2;
  static constexpr int kOpportunityItem = 3;

  // resources: the strip's three bitmaps, then the two icons (unused).
  CKivDesk_Wnd_PoolEx(const std::vector<UINT>& resources, const kiv::ListServices& services);
  ~CKivDesk_Wnd_PoolEx() override;

  int SelectedItem() const { return selected_; }
  CKivDesk_List_Pool* LeftPool() { return left_.get(); }
  CKivDesk_List_Pool* RightPool() { return right_.get(); }
  CKivDesk_List_IncomeRate* IncomeRate(int slot) { return incomeRate_[static_cast<size_t>(slot)].get(); }
  // The band's rectangle under the strip (client coordinates); empty when
  // the item has none (the opportunity list, and every item in mode 1).
  CRect BandRect() const;

 protected:
  StripItems StripLayout() const override;
  bool CreateContent() override;
  void OnSelect(int item) override;
  std::vector<CWnd*> WheelTargets() override;
  void DrawOver(CDC& dc, const CRect& client) override;
  void PlaceContent(int /*mode*/) override { LayOut(); }
  void OnPageShown(bool /*shown*/) override { LayOut(); }

 private:
  bool HasBand() const { return selected_ == 0 || selected_ == 1 || selected_ == 4; }
  void MakeIncomeRateLists();
  // The third of the client's width return-rate list `slot` takes.
  static CRect IncomeRateThird(const CRect& client, int slot);
  void MakeOpportunityList();
  // Shows the lists of the selected item where the mode puts them, hides
  // the others.
  void LayOut();

  std::unique_ptr<CKivDesk_List_Pool> left_;
  std::unique_ptr<CKivDesk_List_Pool> right_;
  std::array<std::unique_ptr<CKivDesk_List_IncomeRate>, 3> incomeRate_;
  std::unique_ptr<CKivDesk_List_Pool> opportunity_;
  int selected_ = 0;
};
