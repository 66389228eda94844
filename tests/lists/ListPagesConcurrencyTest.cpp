// The lists' pages against their other threads: a page destroyed while its
// news or insider worker runs (the worker's records, posted to a handle
// that is gone, are freed: LeakSanitizer watches), and the alert and
// attention fills of the network I/O thread against mode switches, tab
// choices and paints on the UI thread (ThreadSanitizer watches).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "data/IpConfigTable.h"
#include "lists/ListIds.h"
#include "lists/monitor/KivDesk_List_ShortEx.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "lists/news/KivDesk_Wnd_Zixun.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/KernelObjects.h"
#include "shell/look/ShellIds.h"
#include "tests/lists/ListPageTestSupport.h"
#include "tools/standin/serve/HttpServer.h"

namespace kiv::test {
namespace {

class ListPagesConcurrencyTest : public ListPageTest {
 protected:
  // The worker has ended: whatever it posted is delivered or freed.
  static bool Ended(const CWinThreadPtr& thread) {
    return !thread || WaitForSingleObject(thread->m_hThread, 60000) == WAIT_OBJECT_0;
  }
  bool Asked(const std::string& prefix) {
    for (const std::string& path : server_.Http().RequestedPaths()) {
      if (path.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
};

TEST_F(ListPagesConcurrencyTest, ANewsPageDestroyedWhileItsFetchRunsFreesTheText) {
  // The answer comes well after the page is gone.
  server_.Http().DelayEndpoint("/KivStockWcf/", std::chrono::milliseconds(1000));
  auto page = std::make_unique<CKivDesk_Wnd_Zixun>(Services(), "127.0.0.1:" + std::to_string(server_.HttpPort()));
  OpenPage(*page, "CKivDesk_Wnd_Zixun", 169);
  const CWinThreadPtr worker = page->FetchThread();
  ASSERT_TRUE(PumpUntil([&] { return Asked("/KivStockWcf/"); }));
  page->DestroyWindow();
  page.reset();
  EXPECT_TRUE(Ended(worker));
  Pump();
}

TEST_F(ListPagesConcurrencyTest, AnAlertListDestroyedWhileItsInsiderFetchRunsFreesTheRecords) {
  server_.Http().DelayEndpoint("/getdata&36865&", std::chrono::milliseconds(1000));
  Unserved({DT_SHORT_EX_LIST});  // the whole market's alerts are not what this is about
  CIpConfigTable hosts;
  hosts.LoadText("DJGIp,127.0.0.1:" + std::to_string(server_.HttpPort()) + "&aux\n");
  ListServices services = Services();
  services.hosts = &hosts;
  auto list = std::make_unique<CKivDesk_List_ShortEx>(services);
  ASSERT_TRUE(
      list->CreateList("KIV_LIST_SHORT", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), parent_, kIdcShortExList));
  list->SetMode(1);
  list->Refresh();
  const CWinThreadPtr worker = list->HolderFetchThread();
  ASSERT_TRUE(worker);
  ASSERT_TRUE(PumpUntil([&] { return Asked("/getdata&36865&&4&&"); }));
  list->DestroyWindow();
  list.reset();
  EXPECT_TRUE(Ended(worker));
  Pump();
}

KivNetPack Alerts(int n) {
  KivNetPack group;
  for (int r = 0; r < n; ++r) {
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, 1)), FIELD_STOCK_ID, r);
    group.SetInt32(100000 + r, FIELD_LAST_PRICE, r);
    group.SetInt32(r * 10, 300000074, r);
    group.SetInt32(931 + r, 300000025, r);
    group.SetInt32(r % 18, 300000109, r);
  }
  KivNetPack reply;
  reply.SetPack(group, 100010041, 0);
  return reply;
}

KivNetPack AttentionRows() {
  KivNetPack group;
  for (int r = 0; r < 60; ++r) {
    group.SetInt16(static_cast<int16_t>(r / 10 + 1), 200000012, r);
    group.SetInt32(static_cast<int32_t>(MakeStockId(600000 + r, 1)), FIELD_STOCK_ID, r);
    group.SetInt16(static_cast<int16_t>(r % 10 + 1), 200000010, r);
    group.SetInt16(static_cast<int16_t>(60 - r), 200000011, r);
  }
  KivNetPack reply;
  reply.SetPack(group, 100010027, 0);
  return reply;
}

TEST_F(ListPagesConcurrencyTest, AlertAndAttentionFillsRaceModeSwitchesAndPaints) {
  Unserved({DT_SHORT_EX_LIST, DT_SHORT_EX});  // the fills here are the test's own
  auto page = std::make_unique<CKivDesk_Wnd_ShortEx>(kPageSkins, Services());
  OpenPage(*page, "Kiv_Wnd_ShortEx", 525);
  page->PlacePane(2, CRect(0, 0, 900, 600));
  constexpr int kFills = 30;
  std::atomic<int> fills{0};
  // As the network I/O thread: replies one after another.
  std::thread io([&] {
    const KivNetPack alerts = Alerts(50);
    const KivNetPack attention = AttentionRows();
    for (int i = 0; i < kFills; ++i) {
      KivNetPack a(alerts), b(attention);
      const uint32_t alertType = DT_SHORT_EX_LIST, attentionType = DT_SHORT_EX, extra = 1;
      page->AlertList()->ReplyHandler()(a, alertType, extra);
      page->OnPacket(b, attentionType, extra);
      ++fills;
    }
  });
  for (int i = 0; i < 4 || fills.load() < kFills; ++i) {
    page->AlertList()->SetMode(i % 2);
    page->PostMessage(WM_KIV_SELECT, kIdcShortExTab, i % 3);
    page->Invalidate(FALSE);
    Pump();
  }
  io.join();
  page->DestroyWindow();
  page.reset();
}

}  // namespace
}  // namespace kiv::test
