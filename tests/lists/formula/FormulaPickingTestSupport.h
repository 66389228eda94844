// The formula-picking page's fixture: the grid fixture's headless screen,
// resource table, fonts and main-dialog stand-in (which frees the stocks it
// is posted), the stand-in on loopback (its block port), a data-server
// source naming that port, and the page made and placed as the main dialog
// does. The rows a scan should show are predicted through the stand-in's
// own library.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lists/ListIds.h"
#include "lists/formula/FormulaResultList.h"
#include "lists/formula/KivDesk_Dlg_GSXG.h"
#include "lists/formula/KivDesk_Wnd_ZHXG.h"
#include "net/BlockingSocket.h"
#include "platform/core/MessageLoop.h"
#include "platform/sys/CodePage.h"
#include "platform/ui/ListBox.h"
#include "tests/lists/GridTestSupport.h"
#include "tests/shell/ModalDriver.h"
#include "tools/standin/market/Universe.h"
#include "tools/standin/serve/BlockServer.h"
#include "tools/standin/serve/MarketService.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

// One data server: the stand-in's block port.
class FormulaServerSource : public DataServerSource {
 public:
  DataServerRecord record;
  bool Current(DataServerRecord& out) override {
    out = record;
    return !record.address.empty();
  }
  bool Next(DataServerRecord& out) override { return Current(out); }
};

struct ExpectedRow {
  StockId stock;
  std::string name;
  bool operator==(const ExpectedRow& o) const { return stock == o.stock && name == o.name; }
};

inline std::ostream& operator<<(std::ostream& os, const ExpectedRow& row) { return os << row.stock << " " << row.name; }

class FormulaPageTest : public GridTest {
 protected:
  static constexpr UINT kPanelId = 244;

  void SetUp() override {
    GridTest::SetUp();
    // A scan's answer picks over every share's days, which the first one
    // would build: a minute or more under a sanitizer on a busy machine,
    // beyond any bounded wait. Built here, unbounded.
    server_.PrepareMarket();
    ASSERT_TRUE(server_.Start()) << server_.LastError();
    source_.record = {"127.0.0.1", "stand-in block", server_.BlockPort()};
    services_.servers = &source_;
    services_.label = &label_;
    // Generous waits: a loaded machine is slow, never wrong.
    services_.timings.connectMs = 60000;
    services_.timings.sendMs = 60000;
    services_.timings.firstReadMs = 60000;
    services_.timings.nextReadMs = 60000;
  }
  void TearDown() override {
    ClosePanel();
    // A scan outlives its panel until its request has ended.
    EXPECT_TRUE(PumpUntil([] { return FormulaResultList::RunningScans() == 0; }, 60000));
    server_.Stop();
    GridTest::TearDown();
  }

  CKivDesk_Wnd_ZHXG& OpenPanel(CRect rect = CRect(0, 0, 700, 400)) {
    panel_ = std::make_unique<CKivDesk_Wnd_ZHXG>(std::vector<UINT>{229, 245, 246, 215, 214, 575}, services_);
    EXPECT_TRUE(panel_->CreatePage("CKivDesk_Wnd_ZHXG", WS_CHILD | WS_VISIBLE, rect, parent_, kPanelId));
    panel_->PlacePane(2, rect);
    Pump();
    return *panel_;
  }
  void ClosePanel() {
    if (panel_) panel_->DestroyWindow();
    panel_.reset();
  }
  FormulaResultList& List() { return *panel_->ResultList(); }

  // The rows the stand-in picks for a mask over every market, with the
  // names the universe gives them.
  std::vector<ExpectedRow> ExpectedRows(uint32_t mask) {
    standin::BlockRequestEntry request;
    request.kind = kFormulaRequestKind;
    request.subKind = kFormulaRequestSubKind;
    request.key = (uint32_t(kFormulaRequestSelector) << 24) | mask;
    std::vector<ExpectedRow> rows;
    for (uint32_t key : server_.Block().PickedKeys(request)) {
      const standin::Security* security = server_.Service().GetUniverse().Find(key);
      rows.push_back({key, security ? security->name : std::string()});
    }
    return rows;
  }
  // Makes the block port answer every scan with the first n A shares of
  // the universe (at once: no evaluation of the market); the rows they are.
  std::vector<ExpectedRow> ServeFirstShares(size_t n) {
    std::vector<standin::BlockRecord> records;
    std::vector<ExpectedRow> rows;
    for (const standin::Security& s : server_.Service().GetUniverse().Securities()) {
      if (rows.size() == n) break;
      if (!standin::IsAShareGroup(s.group)) continue;
      records.push_back({s.id, DecodeToUtf16(936, s.name)});
      rows.push_back({s.id, s.name});
    }
    server_.Block().SetOverride([records](const standin::BlockRequestEntry&) {
      return standin::BuildBlockReply(std::string(16, '\0'), records);
    });
    return rows;
  }
  std::vector<ExpectedRow> ShownRows() {
    std::vector<ExpectedRow> rows;
    for (const FormulaRow& row : List().Rows()) rows.push_back({row.stock, row.name});
    return rows;
  }
  // Starts a scan as OK does and waits until it has ended.
  void Scan(uint32_t mask) {
    ASSERT_TRUE(List().StartFormulaPicking(mask));
    ASSERT_TRUE(PumpUntil([&] { return !List().Scanning(); }, 60000));
  }
  static bool WaitCursorShown() { return ::GetCursor() == ::LoadCursor(nullptr, IDC_WAIT); }

  // Clicks the middle of a button of the panel and runs what it opens
  // beside the script.
  INT_PTR ClickButton(int index, const std::function<void(ModalDriver&)>& script) {
    CKivDesk_Button* button = panel_->Button(index);
    EXPECT_NE(button, nullptr);
    CRect rect;
    button->GetWindowRect(&rect);
    ModalDriver driver;
    return driver.Run(
        [&] {
          Screen().Click(rect.CenterPoint());
          Pump();
          return INT_PTR(0);
        },
        script, [] { return ::GetActiveWindow(); });
  }

  // In a script: the condition dialog once it is up, or null.
  static HWND WaitForConditions(ModalDriver& d) {
    HWND found = nullptr;
    d.WaitOnUi([&] {
      HWND active = ::GetActiveWindow();
      if (active && ::GetDlgItem(active, kIdcFormulaAvailable) && ::IsWindowVisible(active)) found = active;
      return found != nullptr;
    });
    return found;
  }
  // In a script, on the UI thread: selects the named conditions of 1021
  // and presses ">" then a button (IDOK, IDCANCEL).
  static void ChooseAndPress(HWND dialog, const std::vector<std::string>& names, UINT pressed) {
    auto* available = dynamic_cast<CListBox*>(CWnd::FromHandle(::GetDlgItem(dialog, kIdcFormulaAvailable)));
    ASSERT_NE(available, nullptr);
    for (const std::string& name : names) available->SetSel(available->FindStringExact(-1, name.c_str()), TRUE);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kIdcFormulaAdd, BN_CLICKED), 0);
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED), 0);
  }

  standin::StandinServer server_;
  FormulaServerSource source_;
  DataServerLabel label_;
  FormulaScanServices services_;
  std::unique_ptr<CKivDesk_Wnd_ZHXG> panel_;
};

}  // namespace kiv::test
