// The reference page's fixture: a fresh headless screen and virtual clock
// (WindowTest), the reference program's resource table and the theme's
// fonts, the stand-in started in this process on loopback ports with the
// network service connected to it, a parent window standing for the main
// dialog, and the room's maker registered in the shell's plug-in table as
// the program's start-up registers it. The page is made and created as the
// main dialog makes it: MakeDeskPage, then CreatePage.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/KIVDesk_ZiXuan.h"
#include "data/StockTable.h"
#include "lists/common/ListServices.h"
#include "lists/model/RankingFields.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/core/MessageLoop.h"
#include "platform/gdi/Canvas.h"
#include "shell/look/KivUiTheme.h"
#include "shell/plugins/ShellPlugins.h"
#include "tests/guide/ReferenceIds.h"
#include "tests/guide/ReferencePage.h"
#include "tests/guide/ReferencePageMaker.h"
#include "tests/guide/ReferenceResources.h"
#include "tests/lists/ListPagePlacementSupport.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/support/DiskGate.h"
#include "tests/support/SkinPixels.h"
#include "tests/support/StandinLink.h"
#include "tests/support/StockTableRows.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv {
namespace test {

// The skins the main dialog hands the page: normal, selected, separator.
inline const std::vector<UINT> kReferenceSkins = {kIdbReferenceTab, kIdbReferenceTabSelected,
                                                  kIdbReferenceTabSeparator};

class ReferencePageFixture : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    UseReferenceResources();
    InitUiFonts(UiTheme().Fonts());
    ASSERT_NO_FATAL_FAILURE(test::ConnectToStandin(server_, service_));
    RegisterMaker();
  }
  void TearDown() override {
    service_.Shutdown();  // as the program ends: the network stops before any window goes
    ClosePage();
    GetShellPlugins().page = nullptr;
    server_.Stop();
    gdi::SetResourceTable(nullptr);
    WindowTest::TearDown();
  }

  // As the program's start-up registers the room's maker, with the services
  // it builds from its global objects.
  void RegisterMaker() {
    const ListServices services = Services();
    GetShellPlugins().page = [services](int page, const std::vector<UINT>& resources) {
      return MakeReferencePage(page, resources, services);
    };
  }
  ListServices Services() {
    ListServices services;
    services.net = &service_;
    services.stocks = &stocks_;
    services.watchList = &watch_;
    services.dataFolder = DataFolder();
    return services;
  }

  // As the main dialog opens a page: made by the registered maker, created
  // as a visible child of the dialog.
  ReferencePage& OpenPage() {
    if (!parent_) parent_ = Top("desk", CRect(40, 30, 40 + 900, 30 + 600));
    page_ = MakeDeskPage(kReferencePage, kReferenceSkins);
    EXPECT_TRUE(
        page_->CreatePage("Reference_Page", WS_CHILD | WS_VISIBLE, CRect(0, 0, 880, 560), parent_, kIdcReferencePage));
    auto* page = dynamic_cast<ReferencePage*>(page_.get());
    EXPECT_NE(page, nullptr) << "the registered maker made the reference page";
    return *page;
  }
  // As the main dialog closes it: the window is destroyed before the object.
  void ClosePage() {
    if (page_) page_->Window().DestroyWindow();
    page_.reset();
  }
  ReferenceList& List(ReferencePage& page) {
    EXPECT_NE(page.List(), nullptr);
    return *page.List();
  }
  // The strip's choice, as a click on item `item` or the main dialog's
  // shortcut brings it.
  static void Choose(ReferencePage& page, int item) {
    page.SendMessage(WM_KIV_SELECT, kIdcReferenceStrip, static_cast<LPARAM>(item));
  }

  // On disk, once the file writer has written what the lists gave it.
  static bool FileExists(const std::string& path) {
    EXPECT_TRUE(WaitForFileWrites());
    return std::filesystem::exists(path);
  }
  std::string DataFolder() const { return scratch_.File("Data"); }
  std::string CachePath(int32_t segment) const { return ReferenceList::CacheFileOf(DataFolder(), segment).Path(); }
  // Stores a stock table of these securities in the data folder, as the
  // program keeps the last good one.
  void StoreTable(const std::vector<StockId>& ids) {
    std::filesystem::create_directories(DataFolder());
    ASSERT_TRUE(CKivStockTable::SaveToFile(DataFolder() + "/" + kStockTableFile, StockTableGroup(ids, "stored")));
  }

  // The stocks of the list's rows, top down.
  static std::vector<StockId> RowStocks(ReferenceList& list) {
    std::vector<StockId> stocks;
    const int rows = list.GetRowCount();
    for (int p = 0; p < rows; ++p) {
      KivListCell cell;
      if (list.GetCellAt(p, ReferenceList::kCode, &cell)) stocks.push_back(cell.stock);
    }
    return stocks;
  }
  // Whether the list shows rows, every one of the market.
  static bool ShowsMarket(ReferenceList& list, uint32_t market) {
    const std::vector<StockId> stocks = RowStocks(list);
    if (stocks.empty()) return false;
    for (StockId s : stocks) {
      if (StockMarket(s) != market) return false;
    }
    return true;
  }
  // A change-ranking reply listing these securities.
  static KivNetPack RiseReply(const std::vector<StockId>& ids) {
    KivNetPack rows;
    for (size_t r = 0; r < ids.size(); ++r) {
      const int32_t row = static_cast<int32_t>(r);
      char name[16] = "reply";
      EXPECT_TRUE(rows.SetInt32(static_cast<int32_t>(ids[r]), FIELD_STOCK_ID, row));
      EXPECT_TRUE(rows.SetText(name, sizeof name, FIELD_STOCK_NAME, row));
      EXPECT_TRUE(rows.SetInt32(123400, FIELD_LAST_PRICE, row));
      EXPECT_TRUE(rows.SetInt32(15000, FIELD_RISE_CHANGE, row));
    }
    KivNetPack reply;
    EXPECT_TRUE(reply.SetPack(rows, GROUP_RISE_ROWS, 0));
    return reply;
  }

  // Market-data requests sent or queued and not yet answered.
  size_t RequestsOut() { return service_.Manager().SentCount() + service_.Manager().PendingCount(); }
  // The segments of the change-ranking requests the stand-in has received,
  // read once every request out has been answered.
  std::vector<int> SegmentsAsked() {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    std::vector<int> segments;
    for (const standin::LoggedRequest& r : server_.RequestsOfType(DT_RISE)) {
      KivNetPack asked = r.payload;
      segments.push_back(asked.GetInt32(FIELD_RISE_SELECTOR, 0));
    }
    return segments;
  }

  // The headless screen's pixel at a client point of a window.
  COLORREF ClientPixel(CWnd& wnd, int x, int y) {
    CPoint p(x, y);
    wnd.ClientToScreen(&p);
    return Screen().ScreenPixel(p.x, p.y);
  }
  // A skin's own pixel, from the resource table.
  static COLORREF SkinPixel(UINT id, int x, int y) { return HeldSkinPixel(id, x, y); }

  ScratchFolder scratch_{"guide"};
  standin::StandinServer server_;
  CNetService service_{NetTimings::Fast()};
  CKivStockTable stocks_;
  CKIVDesk_ZiXuan watch_;
  TestWnd* parent_ = nullptr;
  std::unique_ptr<DeskPage> page_;
};

}  // namespace test
}  // namespace kiv
