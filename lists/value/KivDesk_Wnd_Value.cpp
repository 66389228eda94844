/*
 * Creates the value page's three lists from kValueLists and places them according to the page's
 * placement mode. In the compact form, list 0 fills the client area. In the full form, tab 0 puts
 * lists 0 and 1 side by side under a caption band, and tab 1 puts list 2 over the whole area below
 * the strip. OnSelect and OnPageShown both re-run LayOutFull. DrawOver paints the band's captions
 * only while that first tab is visible in the full form.
 */
#include "lists/value/KivDesk_Wnd_Value.h"

#include "lists/ListIds.h"
#include "lists/common/ListPage.h"
#include "net/DataTypes.h"
#include "platform/gdi/Canvas.h"
#include "shell/chrome/ChromeIds.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"

using namespace kiv;

namespace {

struct ValueListSlot {
  const char* name;
  UINT id;
  int32_t dataType;
};
constexpr ValueListSlot kValueLists[3] = {
    {"Kiv_List_Value0", kIdcValueGood, DT_VALUE_GOOD},
    {"Kiv_List_Value1", kIdcValueRisk, DT_VALUE_RISK},
    {"Kiv_List_Value2", kIdcValueRanking, DT_VALUE},
};

constexpr const char* kGoodCaption = "价值优秀";
constexpr const char* kRiskCaption = "价值风险";
constexpr int kCaptionIndent = 10;

}  // namespace

CKivDesk_Wnd_Value::CKivDesk_Wnd_Value(const std::vector<UINT>& resources, const ListServices& services)
    : ListPage(resources, services) {}

CKivDesk_Wnd_Value::~CKivDesk_Wnd_Value() { DestroyWindow(); }

CKivDesk_List_Value* CKivDesk_Wnd_Value::List(int index) const {
  return index >= 0 && index < 3 ? lists_[static_cast<size_t>(index)].get() : nullptr;
}

CRect CKivDesk_Wnd_Value::LeftHalf() const {
  CRect area = BelowStrip();
  // The min stops top from passing bottom when the area is shorter than the band: top 30, bottom
  // 40 and a 20-pixel band give top 40, an empty rectangle.
  area.top = std::min(area.bottom, area.top + kValueCaptionBand);
  area.right = (area.left + area.right) / 2;
  return area;
}

CRect CKivDesk_Wnd_Value::RightHalf() const {
  CRect area = BelowStrip();
  area.top = std::min(area.bottom, area.top + kValueCaptionBand);
  // The +1 leaves a one-pixel gap between the halves: left 0 and right 801 give a left half ending
  // at 400 and a right half starting at 401.
  area.left = (area.left + area.right) / 2 + 1;
  return area;
}

ListPage::StripItems CKivDesk_Wnd_Value::StripLayout() const {
  return {"CKivDesk_Tab_Value", kIdcValueTab, {"综合价值选股", "价值排行", ""}, 3};
}

bool CKivDesk_Wnd_Value::CreateContent() {
  for (size_t i = 0; i < lists_.size(); ++i) {
    const ValueListSlot& slot = kValueLists[i];
    auto list = std::make_unique<CKivDesk_List_Value>(Services(), slot.dataType);
    // The ranking is created hidden over the whole area below the strip, while lists 0 and 1 start
    // visible in their halves.
    const bool ranking = i == 2;
    const CRect rect = ranking ? BelowStrip() : (i == 0 ? LeftHalf() : RightHalf());
    // A failed creation stops the loop, leaving that slot and every later one null, yet
    // CreateContent still returns true.
    if (!list->CreateList(slot.name, WS_CHILD | (ranking ? 0 : WS_VISIBLE), rect, this, slot.id)) break;
    lists_[i] = std::move(list);
  }
  return true;
}

void CKivDesk_Wnd_Value::OnSelect(int item) {
  // Only the first two strip items are accepted; the third caption is empty.
  if (item != 0 && item != 1) return;
  if (Strip()) Strip()->SetCurSel(item);
  LayOutFull();
  Invalidate(FALSE);
}

void CKivDesk_Wnd_Value::LayOutFull() {
  // Without a strip, the layout is treated as tab 0.
  const bool first = !Strip() || Strip()->GetCurSel() == 0;
  // On tab 0, lists 0 and 1 get placement 2 and the ranking gets 0; any other tab reverses this.
  PlaceList(lists_[0].get(), first ? 2 : 0, LeftHalf());
  PlaceList(lists_[1].get(), first ? 2 : 0, RightHalf());
  PlaceList(lists_[2].get(), first ? 0 : 2, BelowStrip());
}

void CKivDesk_Wnd_Value::PlaceContent(int mode) {
  if (mode == 2) {
    LayOutFull();
    return;
  }
  // The compact form: "价值优秀" alone.
  const CRect client = Client();
  // The other two lists are placed with mode 0 before list 0 takes the compact placement over the
  // client.
  PlaceList(lists_[1].get(), 0, client);
  PlaceList(lists_[2].get(), 0, client);
  PlaceList(lists_[0].get(), 1, client);
}

void CKivDesk_Wnd_Value::OnPageShown(bool shown) {
  if (shown) {
    // The compact placement keeps its one list; the full one its tab's.
    if (!Compact()) LayOutFull();
  } else {
    if (lists_[0]) lists_[0]->ShowWindow(SW_HIDE);
    if (lists_[1]) lists_[1]->ShowWindow(SW_HIDE);
  }
}

void CKivDesk_Wnd_Value::DrawOver(CDC& dc, const CRect& client) {
  // The band is drawn only while the page is shown, in the full form, on tab 0.
  if (!IsPageShown() || Compact() || (Strip() && Strip()->GetCurSel() != 0)) return;
  const int stripHeight = StripHeight();
  // The band lies directly under the strip and spans exactly the kValueCaptionBand rows that
  // LeftHalf and RightHalf skip.
  const CRect band(client.left, client.top + stripHeight, client.right, client.top + stripHeight + kValueCaptionBand);
  dc.FillSolidRect(&band, 0x000000);
  gdi::ScopedSelect font(dc, &PageFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kPageCaptionText);
  CRect left = band;
  // Each caption starts kCaptionIndent pixels right of its own list's left edge.
  left.left = LeftHalf().left + kCaptionIndent;
  dc.DrawText(kGoodCaption, &left, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  CRect right = band;
  right.left = RightHalf().left + kCaptionIndent;
  dc.DrawText(kRiskCaption, &right, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}
