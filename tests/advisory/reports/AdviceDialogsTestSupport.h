// The advice report dialogs' fixture: a fresh headless screen and virtual
// clock (WindowTest), the terminal's resource table and theme fonts, the
// stand-in started in this process with the network service connected to
// it, a scratch folder as the current folder and data folder (reports and
// the advice table go there), message boxes answered and recorded, and the
// dialogs run modally beside a script (ModalDriver).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "advisory/model/AdviceReply.h"
#include "advisory/reports/AdviceReportIds.h"
#include "advisory/reports/AnalysisallDlg.h"
#include "advisory/reports/AnalysispersonDlg.h"
#include "data/CachePath.h"
#include "data/MapTables.h"
#include "net/DataTypes.h"
#include "net/NetService.h"
#include "net/NetTimings.h"
#include "platform/gdi/Resources.h"
#include "platform/gdi/Surface.h"
#include "platform/sys/Shell.h"
#include "platform/ui/MessageBox.h"
#include "res/ResourceTables.h"
#include "shell/look/KivUiTheme.h"
#include "tests/advisory/AdvisoryWindowTestSupport.h"
#include "tests/platform/core/WindowTestSupport.h"
#include "tests/shell/ModalDriver.h"
#include "tests/support/StandinLink.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/market/MarketTime.h"
#include "tools/standin/serve/StandinServer.h"

namespace kiv::test {

inline const StockId kAdviceIndex = MakeStockId(1, kMarketShanghai);
inline const StockId kAdviceShare = MakeStockId(600000, kMarketShanghai);

class AdviceDialogTest : public AdvisoryWindowTest {
 protected:
  AdviceDialogTest() : AdvisoryWindowTest("advice") {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(AdvisoryWindowTest::SetUp());
    ui::SetMessageBoxAnswererForTesting([this](const ui::MessageBoxRequest& box) {
      std::lock_guard<std::mutex> hold(boxesMutex_);
      boxes_.push_back(box);
      return IDOK;
    });
    SetShellOpenerForTesting({"/bin/sh", "-c", "printf '%s\\n' \"$0\" >> '" + OpenerLog() + "'"});
    ASSERT_NO_FATAL_FAILURE(ConnectNetwork());
  }
  void TearDown() override {
    StopNetwork();
    SetShellOpenerForTesting({});
    ui::SetMessageBoxAnswererForTesting(nullptr);
    table_.Close();
    AdvisoryWindowTest::TearDown();
  }

  // The stand-in's advice reply for a stock, as the dialogs receive it.
  KivNetPack ServedReply(StockId stock) {
    auto reply = std::make_shared<KivNetPack>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(service_.RequestStockAnalysis(
        [reply, done](KivNetPack& pack, const uint32_t&, const uint32_t&) {
          *reply = pack;
          done->store(true);
          return true;
        },
        stock));
    // The stand-in's first advice reply builds its market's histories: 20 s
    // under ThreadSanitizer on a busy machine, and more when it is busier.
    EXPECT_TRUE(PumpUntil([&] { return done->load(); }, 300000)) << "no advice reply";
    return *reply;
  }

  static INT_PTR RunModal(CDialog& dialog, const std::function<void(ModalDriver&)>& script) {
    ModalDriver driver;
    return driver.Run(dialog, script);
  }
  static std::string ItemText(CDialog& dialog, UINT id) {
    std::string text;
    dialog.GetDlgItemText(static_cast<int>(id), text);
    return text;
  }
  static CRect ItemRect(CWnd& dialog, UINT id) {
    CRect rect;
    if (CWnd* item = dialog.GetDlgItem(static_cast<int>(id))) item->GetWindowRect(&rect);
    return rect;  // screen coordinates
  }
  // Pixels of a colour inside a screen rectangle of a shot.
  template <class Shot>
  static int CountIn(const Shot& shot, const CRect& area, COLORREF colour) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) count += shot->PixelAt(x, y) == colour ? 1 : 0;
    }
    return count;
  }

  std::string OpenerLog() const { return scratch_.File("opened.log"); }
  std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    std::string all = ReadFileBytes(OpenerLog());
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(all.substr(start, end - start));
    }
    return lines;
  }
  std::vector<ui::MessageBoxRequest> Boxes() {
    std::lock_guard<std::mutex> hold(boxesMutex_);
    return boxes_;
  }

  KivMapTG table_;
  std::mutex boxesMutex_;
  std::vector<ui::MessageBoxRequest> boxes_;
};

}  // namespace kiv::test
