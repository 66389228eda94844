// The monitoring page: the alert cells of every kind, the insider-change
// cells, the list's two modes (records of the other mode freed unread, an
// alert reply in the insider mode ignored, a reply of the mode left
// dropped), its cache files read on workers, and the
// attention lists (kind counts set the rows, kinds outside 1..6 skipped,
// names from the stock table, PJ.data written only for extra 0, the
// layout), against the stand-in where it serves them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/IpConfigTable.h"
#include "lists/ListIds.h"
#include "lists/model/InsiderChangeCache.h"
#include "lists/monitor/AlertRowCells.h"
#include "lists/monitor/KivDesk_List_ShortEx.h"
#include "lists/monitor/KivDesk_Wnd_ShortEx.h"
#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "net/KivMessages.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Files.h"
#include "shell/look/KivUiTheme.h"
#include "shell/look/ShellIds.h"
#include "tests/lists/ListPageTestSupport.h"
#include "tests/support/DiskGate.h"
#include "tools/standin/serve/HttpServer.h"
#include "tools/standin/serve/MarketService.h"

namespace kiv::test {
namespace {

// The one stock that every alert row and most attention rows carry. Cell 1 shows its code as
// "600000", and the holder records' code slot "600000" maps back to this same id.
const StockId kMonitorShare = MakeStockId(600000, 1);

// One alert as AlertGroup writes it. A price of 105000 shows as "10.50" and a change of 123 as
// "1.23%". The time 931 shows as "09:31".
struct Alert {
  int32_t price;   // x 10000
  int32_t change;  // fraction x 10000
  int32_t time;    // hhmm
  int32_t kind;
  const char* value;
};

// Builds one group row per alert at row index i. Each row gets kMonitorShare and the same fixed
// name, so the tests vary only price, change, time, kind and value. The selection test overwrites
// the stock id afterwards.
KivNetPack AlertGroup(const std::vector<Alert>& alerts) {
  KivNetPack group;
  for (size_t i = 0; i < alerts.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    group.SetInt32(static_cast<int32_t>(kMonitorShare), FIELD_STOCK_ID, r);
    // The 16-byte buffer gives SetText a fixed width. Bytes after the literal are zero.
    char name[16] = "鹏帆银行";
    group.SetText(name, sizeof name, 700000005, r);
    group.SetInt32(alerts[i].price, FIELD_LAST_PRICE, r);
    group.SetInt32(alerts[i].change, 300000074, r);
    group.SetInt32(alerts[i].time, 300000025, r);
    group.SetInt32(alerts[i].kind, 300000109, r);
    // Zero-filled, and strncpy copies at most 31 bytes, so the value always ends in a terminator.
    // A longer value is cut at 31 bytes.
    char value[32] = {};
    std::strncpy(value, alerts[i].value, sizeof value - 1);
    group.SetText(value, sizeof value, 700000018, r);
  }
  return group;
}

// Wraps the group at index 0 under the pack id that the list's reply handler reads. The selection
// test at the end builds the same wrapper by hand.
KivNetPack AlertReply(const std::vector<Alert>& alerts) {
  KivNetPack reply;
  reply.SetPack(AlertGroup(alerts), 100010041, 0);
  return reply;
}

// Gives the text a cell displays. Integer and float cells go through the cell's own printf format
// into a 300-byte buffer, which truncates anything longer. Every other kind returns its stored
// text.
std::string Shown(const KivListCell& cell) {
  char text[300];
  if (cell.kind == KivListCell::kInteger) std::snprintf(text, sizeof text, cell.format, cell.Integer());
  else if (cell.kind == KivListCell::kFloat) std::snprintf(text, sizeof text, cell.format, cell.Float());
  else return cell.value;
  return text;
}

// One expected kind: the text that cell 6 shows, and the colour shared by cells 6 and 7.
struct KindCase {
  int32_t kind;
  const char* text;
  COLORREF colour;
};

TEST(AlertRowCellsTest, ShowsEveryKindsTextAndColourInTheTypeAndValueCells) {
  // Kinds 0 to 17 each have a text, and several pairs share a colour; for example 0 and 1 both
  // give 0x0000E3. Kind 18 and -1 lie outside that range and expect an empty text with 0xFCFCFC.
  const KindCase cases[] = {
      {0, "火箭发射", 0x0000E3},  {1, "快速反弹", 0x0000E3},  {2, "高台跳水", 0x2BA72F},  {3, "快速下跌", 0x2BA72F},
      {4, "封涨停板", 0x336EE7},  {5, "封跌停板", 0xE09F00},  {6, "打开涨停", 0x336EE7},  {7, "打开跌停", 0xE09F00},
      {8, "机构吃货", 0x36AAFF},  {9, "机构吐货", 0x00FFFF},  {10, "有大卖盘", 0x00FFFF}, {11, "有大买盘", 0x36AAFF},
      {12, "机构买单", 0x36AAFF}, {13, "机构卖单", 0x00FFFF}, {14, "大笔买入", 0x6E63C3}, {15, "大笔卖出", 0x8EC891},
      {16, "拉升指数", 0x6E63C3}, {17, "打压指数", 0x8EC891}, {18, "", 0xFCFCFC},         {-1, "", 0xFCFCFC},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    // Price, change, time and value are fixed, so only the kind changes between cases. Cells 5 and
    // 7 must therefore come out the same every time.
    KivNetPack group = AlertGroup({{105000, 123, 1015, c.kind, "+2.35%"}});
    // The third argument is the colour given to the code cell (cell 1), as ShowsPriceChangeAndTime
    // checks.
    const auto cells = AlertRowCells(group, 0, 0x123456);
    EXPECT_STREQ(cells[6].value, c.text);
    EXPECT_EQ(cells[6].colour, c.colour);
    EXPECT_STREQ(cells[7].value, "+2.35%");
    EXPECT_EQ(cells[7].colour, c.colour);
    EXPECT_EQ(Shown(cells[5]), "10:15") << "the time shows whatever the kind";
  }
}

struct PriceCase {
  const char* name;
  int32_t price, change, time;
  std::string price3, change4, time5;
};

TEST(AlertRowCellsTest, ShowsPriceChangeAndTime) {
  // A price of 0 makes both price and change "--", even with a change of 123. A change of -10000,
  // which is -100 %, shows "--" while the price still shows. 99000 and -250 give "9.90" and
  // "-2.50%". Times are zero-padded, so 931 becomes "09:31".
  const PriceCase cases[] = {
      {"a rise", 105000, 123, 931, "10.50", "1.23%", "09:31"},
      {"no price", 0, 123, 1500, "--", "--", "15:00"},
      {"a change of -100 %", 105000, -10000, 1300, "10.50", "--", "13:00"},
      {"a fall", 99000, -250, 1459, "9.90", "-2.50%", "14:59"},
  };
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(c.name);
    KivNetPack group = AlertGroup({{c.price, c.change, c.time, 0, ""}});
    const auto cells = AlertRowCells(group, 0, 0x123456);
    EXPECT_EQ(Shown(cells[3]), c.price3);
    EXPECT_EQ(Shown(cells[4]), c.change4);
    EXPECT_EQ(Shown(cells[5]), c.time5);
    EXPECT_EQ(cells[1].colour, 0x123456u);
    EXPECT_EQ(Shown(cells[1]), "600000");
  }
}

// Makes n identical insider records. Each of the 15 slots is a strdup copy, except slot 13, which
// stays null. The strings are malloc-owned, which is why the test below frees slot 8 with
// std::free before replacing it.
std::unique_ptr<StringRecord15[]> Holders(int n) {
  std::unique_ptr<StringRecord15[]> records(new StringRecord15[static_cast<size_t>(n)]);
  for (int i = 0; i < n; ++i) {
    const char* texts[StringRecord15::kSlots] = {"1",     "600000", "鹏帆银行", "张三",  "2026-03-02",
                                                 "-1500", "10.25",  "竞价交易", "0.01",  "120000",
                                                 "李四",  "董事",   " ",        nullptr, "1"};
    for (int k = 0; k < StringRecord15::kSlots; ++k) records[i].slot[k] = texts[k] ? strdup(texts[k]) : nullptr;
  }
  return records;
}

TEST(AlertRowCellsTest, MapsAnInsiderChangeToItsColumns) {
  auto records = Holders(1);
  // The columns reorder the slots. Column 4 shows the price slot "10.25", column 5 shows "-1500",
  // and column 6 shows the date. Column 10 shows "--" because its slot holds a lone blank. Columns
  // 11 and 12 show "0.01" and "120000".
  const auto cells = HolderRowCells(records[0], 0, 0x123456);
  const std::vector<std::string> expected = {"1",    "600000", "鹏帆银行", "张三", "10.25", "-1500", "2026-03-02",
                                             "李四", "董事",   "竞价交易", "--",   "0.01",  "120000"};
  for (int col = 0; col < kHolderColumns; ++col)
    EXPECT_EQ(Shown(cells[static_cast<size_t>(col)]), expected[static_cast<size_t>(col)]) << col;
  // The negative amount "-1500" gives column 5 the theme's fall colour.
  EXPECT_EQ(cells[5].colour, UiTheme().clrFall);
  EXPECT_EQ(cells[0].stock, kMonitorShare) << "the code in its market";
  // The old copy is freed first because the slot owns it; overwriting it without freeing would
  // leak. Unlike the blank in column 10, an empty ratio is not replaced by "--".
  std::free(records[0].slot[8]);
  records[0].slot[8] = strdup("");
  EXPECT_EQ(Shown(HolderRowCells(records[0], 0, 0)[11]), "") << "an empty ratio stays empty";
}

// --- The list -------------------------------------------------------------------

class AlertListTest : public ListPageTest {
 protected:
  // The window is destroyed while the object still exists, and only then is the pointer released.
  // The guard leaves a second call, or one made before Open, harmless.
  void ClosePages() override {
    if (list_) list_->DestroyWindow();
    list_.reset();
  }
  // Every test here creates the list the same way and pumps once. Its rows then come only from
  // Feed, the cache files or posted records.
  CKivDesk_List_ShortEx& Open() {
    Unserved({DT_SHORT_EX_LIST});
    list_ = std::make_unique<CKivDesk_List_ShortEx>(Services());
    EXPECT_TRUE(
        list_->CreateList("KIV_LIST_SHORT", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), parent_, kIdcShortExList));
    PumpPendingMessages();
    return *list_;
  }
  // Calls whatever handler the list hands out now, on the test thread, with type DT_SHORT_EX_LIST
  // and extra 0. It returns the handler's verdict: false for an alert reply in the insider mode.
  bool Feed(const std::vector<Alert>& alerts) {
    KivNetPack reply = AlertReply(alerts);
    const uint32_t type = DT_SHORT_EX_LIST, extra = 0;
    return list_->ReplyHandler()(reply, type, extra);
  }
  // Maps a cache file name, such as "HQJK.data", to its place in the test's data folder.
  std::string Path(const char* name) { return DataFolder() + "/" + name; }
  std::unique_ptr<CKivDesk_List_ShortEx> list_;
};

TEST_F(AlertListTest, FillsAlertsInServerOrderAndKeepsThemInHqjk) {
  Open();
  ASSERT_TRUE(Feed({{105000, 123, 931, 0, "a"}, {99000, -100, 932, 9, "b"}}));
  EXPECT_EQ(list_->GetRowCount(), 2);
  EXPECT_EQ(Shown(*list_, 5), (std::vector<std::string>{"09:31", "09:32"}));
  ClosePages();
  Open();
  // CacheLoadsDone counts the cache reads that have finished. The read runs on a worker and
  // completes through the message loop, so the test pumps until the count reaches 1.
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 1; }));  // read on a worker
  EXPECT_EQ(list_->GetRowCount(), 2) << "the kept alerts before any reply";
}

TEST_F(AlertListTest, LoadsNoAlertsFromAFileOfAnotherVersion) {
  Open();
  ASSERT_TRUE(Feed({{105000, 123, 931, 0, "a"}}));
  ClosePages();
  // Cache writes finish asynchronously, so the file is read only once they have settled.
  ASSERT_TRUE(WaitForFileWrites());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(NativePath(Path("HQJK.data")), &bytes));
  // Changing the first byte makes the file one of another version. The list then loads no rows
  // from it rather than misreading it.
  bytes[0] = 1;
  ASSERT_TRUE(ReplaceFileAtomically(NativePath(Path("HQJK.data")), bytes, 0644));
  Open();
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 1; }));
  EXPECT_EQ(list_->GetRowCount(), 0);
}

// Holder records posted while the list is in the alert mode leave it empty.
TEST_F(AlertListTest, TheInsiderModeIgnoresAlertsAndTheAlertModeFreesRecordsUnread) {
  Open();
  PostOwned(list_->m_hWnd, WM_KIV_HOLDER_MARKS, Holders(3), 3);
  Pump();
  EXPECT_EQ(list_->GetRowCount(), 0) << "records in the alert mode are freed unread";

  // Mode 1 gives kHolderColumns (13) columns and mode 0 gives the 8 alert columns. The column
  // count shows which mode is active.
  list_->SetMode(1);
  EXPECT_EQ(list_->GetColumnCount(), 13);
  EXPECT_FALSE(Feed({{105000, 123, 931, 0, "a"}})) << "an alert reply in the insider mode";
  EXPECT_EQ(list_->GetRowCount(), 0);
  PostOwned(list_->m_hWnd, WM_KIV_HOLDER_MARKS, Holders(3), 3);
  Pump();
  ASSERT_EQ(list_->GetRowCount(), 3);
  EXPECT_EQ(Shown(*list_, 10), (std::vector<std::string>{"--", "--", "--"})) << "a lone blank relation";
  // Kept whole in DJGYD.data.
  std::unique_ptr<StringRecord15[]> kept;
  int count = 0;
  // The insider records are also written to the insider cache file, and reading it back gives all
  // three.
  ASSERT_EQ(ReadInsiderChanges(Path(kInsiderCacheName), kept, count), InsiderCacheResult::kLoaded);
  EXPECT_EQ(count, 3);

  list_->SetMode(0);
  EXPECT_EQ(list_->GetColumnCount(), 8);
  // The institutional holdings' records, should they come, are freed.
  PostOwned(list_->m_hWnd, WM_KIV_JG_HOLD_CHANGES, std::make_unique<StringRecord12[]>(2), 2);
  Pump();
}

// The mode is the list's key: an alert reply asked before the switch comes
// late and is dropped, neither shown nor stored; each mode's file is read
// on a worker when the mode is chosen again.
TEST_F(AlertListTest, AReplyOfTheModeLeftIsDroppedAndEachModesFileIsReadOnAWorker) {
  Open();
  // The data folder starts empty, so the first load finds no file and ends with no rows.
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 1; }));  // the start's, of no file
  ASSERT_TRUE(Feed({{105000, 123, 931, 0, "a"}, {99000, -100, 932, 9, "b"}}));
  // This copy stands for a request sent before the switch. After SetMode it is the only way to
  // reach the alert-mode handler.
  const PacketHandler askedForAlerts = list_->ReplyHandler();
  list_->SetMode(1);
  PostOwned(list_->m_hWnd, WM_KIV_HOLDER_MARKS, Holders(3), 3);
  Pump();
  ASSERT_EQ(list_->GetRowCount(), 3);
  ASSERT_TRUE(WaitForFileWrites());
  std::string kept;
  // A snapshot of the alert file, taken once writes settle, so the late reply can be shown to have
  // stored nothing.
  ASSERT_TRUE(ReadWholeFile(NativePath(Path("HQJK.data")), &kept));

  bool handled = false;
  // The handler is called off the UI thread, as the network thread would call it. The join comes
  // before the checks, so handled is already set when it is read.
  std::thread io([&] {  // as the network I/O thread
    KivNetPack reply = AlertReply({{101000, 50, 940, 0, "late"}});
    const uint32_t type = DT_SHORT_EX_LIST, extra = 0;
    handled = askedForAlerts(reply, type, extra);
  });
  io.join();
  EXPECT_TRUE(handled) << "a late reply is handled and dropped";
  // LateReplies counts the dropped reply. The rows and columns stay those of the insider mode.
  EXPECT_EQ(list_->LateReplies(), 1);
  EXPECT_EQ(list_->GetRowCount(), 3);
  EXPECT_EQ(list_->GetColumnCount(), 13);
  ASSERT_TRUE(WaitForFileWrites());
  std::string after;
  ASSERT_TRUE(ReadWholeFile(NativePath(Path("HQJK.data")), &after));
  EXPECT_EQ(after, kept) << "nor stored";

  list_->SetMode(0);
  list_->Refresh();
  // Right after Refresh the count is still 1 because the load ends only through the message loop.
  // After pumping it is 2, and the two earlier alerts show without the late 09:40 one.
  EXPECT_EQ(list_->CacheLoadsDone(), 1) << "HQJK.data's load ends through the message loop";
  ASSERT_TRUE(PumpUntil([&] { return list_->CacheLoadsDone() == 2; }));
  EXPECT_EQ(Shown(*list_, 5), (std::vector<std::string>{"09:31", "09:32"}));

  list_->SetMode(1);
  const int shown = list_->GetRowCount();
  list_->Refresh();
  // The insider file's records also arrive only through the message loop. The test then waits for
  // the fetch to finish before ending.
  EXPECT_EQ(list_->GetRowCount(), shown) << "DJGYD.data's records come through the message loop";
  EXPECT_TRUE(PumpUntil([&] { return list_->GetRowCount() == 3; }));
  EXPECT_TRUE(PumpUntil([&] { return !list_->HolderFetchRunning(); }));
}

TEST_F(AlertListTest, FetchesTheInsiderChangesOnAWorkerAndShowsThem) {
  // The list is built by hand here because its services need a host table that points DJGIp at the
  // server's HTTP port.
  Unserved({DT_SHORT_EX_LIST});
  CIpConfigTable hosts;
  hosts.LoadText("DJGIp,127.0.0.1:" + std::to_string(server_.HttpPort()) + "&aux\n");
  // The lambda runs at once and returns a copy of Services() with hosts set. The list points at
  // the local hosts, so ClosePages at the end destroys the list before hosts leaves scope.
  list_ = std::make_unique<CKivDesk_List_ShortEx>([&] {
    ListServices services = Services();
    services.hosts = &hosts;
    return services;
  }());
  ASSERT_TRUE(
      list_->CreateList("KIV_LIST_SHORT", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 400), parent_, kIdcShortExList));
  list_->SetMode(1);
  list_->Refresh();
  ASSERT_TRUE(PumpUntil([&] { return list_->GetRowCount() > 0; }));
  EXPECT_TRUE(PumpUntil([&] { return !list_->HolderFetchRunning(); }));
  KivListCell code;
  ASSERT_TRUE(list_->GetCellAt(0, 1, &code));
  EXPECT_EQ(std::strlen(code.value), 6u);
  bool asked = false;
  // rfind(prefix, 0) == 0 tests for a prefix. Any requested path that starts with it sets asked.
  for (const std::string& path : server_.Http().RequestedPaths()) asked |= path.rfind("/getdata&36865&&4&&", 0) == 0;
  EXPECT_TRUE(asked);
  ClosePages();
}

TEST_F(AlertListTest, AFailedFetchIsTriedAgainInASecondAndThenEveryTenSeconds) {
  Open();
  // Waits for earlier replies before counting, so each count includes every request already sent.
  const auto asked = [&] {
    EXPECT_TRUE(WaitForEarlierReplies(service_));
    return server_.RequestsOfType(DT_SHORT_EX_LIST).size();
  };
  const size_t first = asked();
  ASSERT_GE(first, 1u);
  list_->PostMessage(WM_KIV_REQUEST_FAILED, 0, 0);
  Pump();
  // The clock is moved by hand: one millisecond short of the delay gives no request, and the final
  // millisecond gives exactly one. This pins both the retry delay and the refresh period that
  // follows it.
  clock_.Advance(kShortExRetryMs - 1);
  Pump();
  EXPECT_EQ(asked(), first);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(asked(), first + 1) << "a second after the failure";
  clock_.Advance(kShortExRefreshMs - 1);
  Pump();
  EXPECT_EQ(asked(), first + 1);
  clock_.Advance(1);
  Pump();
  EXPECT_EQ(asked(), first + 2) << "then the ten-second period again";
}

TEST_F(AlertListTest, AFailedInsiderFetchLeavesTheRowsShown) {
  Open();
  list_->SetMode(1);
  PostOwned(list_->m_hWnd, WM_KIV_HOLDER_MARKS, Holders(2), 2);
  Pump();
  // The default services give no host for the fetch, so it ends without data. The two posted rows
  // must survive that.
  list_->Refresh();  // no auxiliary server: the fetch ends without data
  ASSERT_TRUE(PumpUntil([&] { return !list_->HolderFetchRunning(); }));
  EXPECT_EQ(list_->GetRowCount(), 2) << "what the list showed stays";
}

// --- The page ------------------------------------------------------------------

struct Attention {
  int kind;
  StockId id;
  int rank, count;
};

// Writes each row's kind, rank and count as int16 and the stock id as int32, then wraps the group
// under its pack id at index 0. Values beyond the int16 range would wrap around.
KivNetPack AttentionReply(const std::vector<Attention>& rows) {
  KivNetPack group;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t r = static_cast<int32_t>(i);
    group.SetInt16(static_cast<int16_t>(rows[i].kind), 200000012, r);
    group.SetInt32(static_cast<int32_t>(rows[i].id), FIELD_STOCK_ID, r);
    group.SetInt16(static_cast<int16_t>(rows[i].rank), 200000010, r);
    group.SetInt16(static_cast<int16_t>(rows[i].count), 200000011, r);
  }
  KivNetPack reply;
  reply.SetPack(group, 100010027, 0);
  return reply;
}

class MonitorPageTest : public ListPageTest {
 protected:
  void ClosePages() override {
    if (page_) page_->DestroyWindow();
    page_.reset();
  }
  // DT_SHORT_EX is left unanswered unless served_ is set. In that case the server's own attention
  // reply fills the lists.
  CKivDesk_Wnd_ShortEx& Open() {
    Unserved({DT_SHORT_EX_LIST});
    if (!served_) Unserved({DT_SHORT_EX});
    page_ = std::make_unique<CKivDesk_Wnd_ShortEx>(kPageSkins, Services());
    OpenPage(*page_, "Kiv_Wnd_ShortEx", 525);
    return *page_;
  }
  // Passes the given extra straight to OnPacket. Only extra 0 is written to PJ.data.
  bool Feed(const std::vector<Attention>& rows, uint32_t extra) {
    KivNetPack reply = AttentionReply(rows);
    const uint32_t type = DT_SHORT_EX;
    return page_->OnPacket(reply, type, extra);
  }
  // Returns the row counts of the six attention lists, in order 0 to 5.
  std::vector<int> RowCounts() {
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) counts.push_back(page_->AttentionList(i)->GetRowCount());
    return counts;
  }
  std::unique_ptr<CKivDesk_Wnd_ShortEx> page_;
  bool served_ = false;  // the stand-in's own attention reply
};

TEST_F(MonitorPageTest, ShowsTheStandinsAttentionListsNamedFromTheStockTable) {
  KivNetPack table;
  int32_t row = 0;
  // Only the sector groups go into the stock table, with names cut to 15 bytes. Shares are
  // therefore missing from it, which the check at the end relies on.
  for (const standin::Security& s : server_.Service().GetUniverse().Securities()) {
    if (!standin::IsSectorGroup(s.group)) continue;
    char name[16] = {};
    std::strncpy(name, s.name.c_str(), sizeof name - 1);
    table.SetInt32(static_cast<int32_t>(s.id), FIELD_STOCK_ID, row);
    table.SetText(name, sizeof name, 700000005, row++);
  }
  ASSERT_TRUE(stocks_.FillFromPack(table));
  served_ = true;
  Open();
  ASSERT_TRUE(PumpUntil([&] { return page_->AttentionList(5)->GetRowCount() == 10; }));
  EXPECT_EQ(RowCounts(), (std::vector<int>{10, 10, 10, 10, 10, 10}));
  KivListCell name;
  ASSERT_TRUE(page_->AttentionList(3)->GetCellAt(0, 1, &name));
  StockRecord record{};
  ASSERT_TRUE(stocks_.Find(name.stock, record));
  EXPECT_STREQ(name.value, record.name) << "a sector by its name";
  KivListCell share;
  ASSERT_TRUE(page_->AttentionList(0)->GetCellAt(0, 2, &share));
  char code[12];
  // %06u zero-pads the code to six digits; code 1, for example, gives "000001".
  std::snprintf(code, sizeof code, "%06u", StockCode(share.stock));
  EXPECT_STREQ(share.value, code) << "a share the table does not know shows its code";
  // Every one of the six lists filled from a single attention request.
  EXPECT_EQ(server_.RequestsOfType(DT_SHORT_EX).size(), 1u);
}

TEST_F(MonitorPageTest, AnAttentionListsSelectionFollowsItsStockWhenAReplyMovesIt) {
  CKivDesk_Wnd_ShortEx& page = Open();
  // The full placement, then tab item 2, shows the attention lists, so list 0 is visible while its
  // selection is checked.
  page.PlacePane(2, CRect(0, 0, 1100, 700));
  page.PostMessage(WM_KIV_SELECT, kIdcShortExTab, 2);  // the attention lists
  Pump();
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(600100 + i, 1));
  ExpectSelectionFollowsItsStock(
      *page.AttentionList(0),
      [&](const std::vector<StockId>& order) {
        std::vector<Attention> rows;
        // Kind 1 goes to list 0 (kind k fills list k-1). Rank follows the order given, starting at
        // 1, and the reply is sent with extra 1.
        for (size_t i = 0; i < order.size(); ++i) rows.push_back({1, order[i], static_cast<int>(i) + 1, 3});
        ASSERT_TRUE(Feed(rows, 1));
      },
      stocks);
}

TEST_F(AlertListTest, TheSelectionFollowsItsAlertsStockWhenAReplyMovesIt) {
  Open();
  std::vector<StockId> stocks;
  for (uint32_t i = 0; i < 8; ++i) stocks.push_back(MakeStockId(600100 + i, 1));
  ExpectSelectionFollowsItsStock(
      *list_,
      [&](const std::vector<StockId>& order) {
        // Every alert is the same at first. Setting FIELD_STOCK_ID again on row i replaces
        // kMonitorShare with the stock for that position.
        std::vector<Alert> alerts(order.size(), Alert{105000, 123, 931, 0, "a"});
        KivNetPack group = AlertGroup(alerts);
        for (size_t i = 0; i < order.size(); ++i) {
          group.SetInt32(static_cast<int32_t>(order[i]), FIELD_STOCK_ID, static_cast<int32_t>(i));
        }
        KivNetPack reply;
        reply.SetPack(group, 100010041, 0);
        const uint32_t type = DT_SHORT_EX_LIST, extra = 0;
        ASSERT_TRUE(list_->ReplyHandler()(reply, type, extra));
      },
      stocks);
}

TEST_F(MonitorPageTest, KindCountsSetTheRowsAndOtherKindsAreSkipped) {
  Open();
  // Three rows of kind 2 make list 1 hold 3 rows, and the single kind-5 row puts 1 row in list 4.
  // Kinds 0 and 7 fall outside 1..6 and are skipped.
  ASSERT_TRUE(Feed({{2, kMonitorShare, 1, 9},
                    {0, kMonitorShare, 1, 9},
                    {2, kMonitorShare, 2, 8},
                    {7, kMonitorShare, 1, 9},
                    {2, kMonitorShare, 3, 7},
                    {5, kMonitorShare, 1, 3}},
                   1));
  EXPECT_EQ(RowCounts(), (std::vector<int>{0, 3, 0, 0, 1, 0}));
  KivNetPack none;
  const uint32_t type = DT_SHORT_EX, other = DT_VALUE, extra = 0;
  // An empty pack of the page's type lacks its group, so it is refused. One of another type is
  // accepted, and neither call changes the rows.
  EXPECT_FALSE(page_->OnPacket(none, type, extra)) << "without its group";
  EXPECT_TRUE(page_->OnPacket(none, other, extra));
  EXPECT_EQ(RowCounts(), (std::vector<int>{0, 3, 0, 0, 1, 0}));
}

TEST_F(MonitorPageTest, KeepsOnlyAReplyOfExtraZeroInPjData) {
  Open();
  const std::string path = NativePath(DataFolder() + "/PJ.data");
  std::string bytes;
  // With extra 3 the reply is shown but no PJ.data exists afterwards. The extra-0 reply then
  // creates it.
  ASSERT_TRUE(Feed({{1, kMonitorShare, 1, 9}}, 3));
  ASSERT_TRUE(WaitForFileWrites());
  EXPECT_FALSE(ReadWholeFile(path, &bytes));
  ASSERT_TRUE(Feed({{1, kMonitorShare, 1, 9}, {4, kMonitorShare, 1, 2}}, 0));
  ASSERT_TRUE(WaitForFileWrites());
  ASSERT_TRUE(ReadWholeFile(path, &bytes));
  ClosePages();
  server_.SetSilent(true);
  CKivDesk_Wnd_ShortEx& page = Open();
  ASSERT_TRUE(PumpUntil([&] { return page.AttentionLoadsDone() == 1; }));  // read on a worker
  // With the server silent, the rows come only from the file: kinds 1 and 4 give one row each in
  // lists 0 and 3.
  EXPECT_EQ(RowCounts(), (std::vector<int>{1, 0, 0, 1, 0, 0})) << "shown from PJ.data";
}

TEST_F(MonitorPageTest, CacheWritesHeldByASlowDiskHoldNeitherThePageNorItsNextStart) {
  Open();
  DiskGate gate;
  ASSERT_TRUE(Feed({{1, kMonitorShare, 1, 9}, {4, kMonitorShare, 1, 2}}, 0));
  // DiskGate holds PJ.data at its fsync until Open is called. The alert reply still fills its list
  // at once, although its file waits behind the held one.
  ASSERT_TRUE(gate.WaitForHeld(1));  // PJ.data at its fsync, for as long as the test looks
  // The alerts' reply fills, and its file waits behind the held one.
  KivNetPack alerts = AlertReply({{105000, 123, 931, 0, "a"}});
  const uint32_t type = DT_SHORT_EX_LIST, extra = 0;
  ASSERT_TRUE(page_->AlertList()->ReplyHandler()(alerts, type, extra));
  EXPECT_EQ(page_->AlertList()->GetRowCount(), 1);
  // A new page shows both from the writer's bytes.
  ClosePages();
  server_.SetSilent(true);
  CKivDesk_Wnd_ShortEx& page = Open();
  // The new page reads both files from the bytes the writer holds, so the rows appear while the
  // disk write is still held.
  ASSERT_TRUE(PumpUntil([&] { return page.AttentionLoadsDone() == 1 && page.AlertList()->CacheLoadsDone() == 1; }));
  EXPECT_EQ(RowCounts(), (std::vector<int>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(page.AlertList()->GetRowCount(), 1);
  // Only the PJ.data write has reached the gate. After it opens, both files reach the disk.
  EXPECT_EQ(gate.Held().size(), 1u);
  gate.Open();
  ASSERT_TRUE(WaitForFileWrites());
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(NativePath(DataFolder() + "/PJ.data"), &bytes));
  EXPECT_TRUE(ReadWholeFile(NativePath(DataFolder() + "/HQJK.data"), &bytes));
}

TEST_F(MonitorPageTest, LaysTheAttentionListsOutWhenCodeSelectsTheirItem) {
  CKivDesk_Wnd_ShortEx& page = Open();
  const int h = page.TabHeight();
  ASSERT_GT(h, 0);
  page.PlacePane(2, CRect(0, 0, 900, 600));
  Pump();
  EXPECT_TRUE(Visible(page.AlertList()));
  EXPECT_FALSE(Visible(page.AttentionList(0)));
  page.PostMessage(WM_KIV_SELECT, kIdcShortExTab, 2);
  Pump();
  EXPECT_FALSE(Visible(page.AlertList()));
  CRect client;
  page.GetClientRect(&client);
  // A is the bottom of the upper row. For a client 600 high with h 20, A = 2*(600-60)/3+16 = 376:
  // the upper lists span 40..376 and the lower ones 396..600.
  const int A = 2 * (client.Height() - 3 * h) / 3 + 16;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(Visible(page.AttentionList(i)));
    CRect rect;
    page.AttentionList(i)->GetWindowRect(&rect);
    page.ScreenToClient(&rect);
    EXPECT_EQ(rect.top, i < 3 ? 2 * h : A + h);
    EXPECT_EQ(rect.bottom, i < 3 ? A : client.Height());
    // Each list is a third of the width less 1, with its left edge at a whole third. For a width
    // of 900, that is 299 wide at 0, 300 and 600.
    EXPECT_EQ(rect.Width(), client.Width() / 3 - 1);
    EXPECT_EQ(rect.left, (i % 3) * (client.Width() / 3));
  }
  // The band between the tab and the lists, from h to 2h, is drawn in the caption colour over the
  // first third.
  EXPECT_TRUE(Shows(page, CRect(0, h, 300, 2 * h), 0xAAAAAA)) << "the first caption";

  // Tab item 1 shows the alert list in its insider mode. A select message carrying another
  // control's id leaves the mode at 1.
  page.PostMessage(WM_KIV_SELECT, kIdcShortExTab, 1);
  Pump();
  EXPECT_TRUE(Visible(page.AlertList()));
  EXPECT_EQ(page.AlertList()->Mode(), 1);
  EXPECT_FALSE(Visible(page.AttentionList(0)));
  page.PostMessage(WM_KIV_SELECT, 999, 0);  // another control's: ignored
  Pump();
  EXPECT_EQ(page.AlertList()->Mode(), 1);
}

TEST_F(MonitorPageTest, CompactShowsTheAlertListAloneWithTheSmallFont) {
  CKivDesk_Wnd_ShortEx& page = Open();
  // Pane 1 is the compact placement: the alert list fills the pane alone, and the tab is hidden.
  // Pane 0 with an empty rectangle hides the page.
  page.PlacePane(1, CRect(0, 0, 400, 300));
  Pump();
  EXPECT_TRUE(Visible(page.AlertList()));
  EXPECT_FALSE(Visible(page.Tab()));
  CRect rect;
  page.AlertList()->GetClientRect(&rect);
  EXPECT_EQ(rect.Width(), 400);
  EXPECT_TRUE(page.AlertList()->IsShown());
  page.PlacePane(0, CRect());
  Pump();
  EXPECT_FALSE(Visible(&page));
}

}  // namespace
}  // namespace kiv::test
