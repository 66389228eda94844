/*
 * Exercises the tray icon bookkeeping behind Shell_NotifyIconA. Icons are kept per window and id,
 * and an observer sees each accepted add, modify and delete. An icon's recorded callback message
 * lets TrayIconEvent post mouse input to its window through a settable sink, and DisplayHasTray is
 * a flag the tests set. SetUp and TearDown both reset the records so each test starts empty, and
 * TearDown also clears the tray flag so its default holds for the next test.
 */
#include "platform/sys/TrayIcon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace {

// Turns a number into a window handle; the tests use these handles only as keys, never as real
// windows.
HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override { kiv::ResetTrayForTesting(); }
  void TearDown() override {
    kiv::ResetTrayForTesting();
    kiv::SetDisplayHasTray(false);
  }
  // Fills only the fields these tests read. The tip is copied with at most one byte less than its
  // buffer.
  static NOTIFYICONDATAA Data(HWND window, UINT id, UINT flags, UINT message, const char* tip) {
    NOTIFYICONDATAA data;
    data.hWnd = window;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = message;
    std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
    return data;
  }
};

TEST_F(TrayIconTest, RecordsAddModifyAndDeleteByWindowAndId) {
  std::vector<std::pair<DWORD, std::string>> seen;
  kiv::SetTrayObserverForTesting(
      [&](DWORD message, const kiv::TrayIconRecord& icon) { seen.emplace_back(message, icon.tip); });
  NOTIFYICONDATAA add = Data(Window(8), 102, NIF_MESSAGE | NIF_ICON | NIF_TIP, 0x9EA, "");
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &add));
  // The key is the pair of window and id, so adding it again is refused.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &add)) << "the same window and id twice";
  NOTIFYICONDATAA other = Data(Window(9), 102, NIF_TIP, 0, "x");
  // Same id 102 but window 9 is a distinct key, so this add succeeds and gives two icons.
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &other)) << "same id, other window";

  // Only the fields the flags name change.
  NOTIFYICONDATAA tip = Data(Window(8), 102, NIF_TIP, 0x1234, "\xB7\xAD\xCF\xAA");
  // With only NIF_TIP set, the 0x1234 callback message is ignored, so icons[0] keeps 0x9EA from
  // the add.
  EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tip));
  auto icons = kiv::TrayIcons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].callbackMessage, 0x9EAu);
  EXPECT_EQ(icons[0].tip, "\xB7\xAD\xCF\xAA");

  // Id 103 was never added on window 8, so modify and delete both fail.
  NOTIFYICONDATAA gone = Data(Window(8), 103, 0, 0, "");
  EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &gone));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &gone));
  EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &add));
  // Deleting an icon already removed fails, and the other window's icon remains, so one is left.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &add));
  EXPECT_EQ(kiv::TrayIcons().size(), 1u);
  // A null data pointer and the unknown message 7 are both refused.
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
  EXPECT_FALSE(Shell_NotifyIconA(7, &add));

  // The observer sees only the calls that succeeded: two adds, one modify and one delete. The
  // delete reports the tip the icon had when it was removed.
  EXPECT_EQ(seen,
            (std::vector<std::pair<DWORD, std::string>>{
                {NIM_ADD, ""}, {NIM_ADD, "x"}, {NIM_MODIFY, "\xB7\xAD\xCF\xAA"}, {NIM_DELETE, "\xB7\xAD\xCF\xAA"}}));
}

TEST_F(TrayIconTest, AnUnterminatedTipIsCutToItsBuffer) {
  NOTIFYICONDATAA data = Data(Window(8), 1, NIF_TIP, 0, "");
  // The tip buffer is filled with 'a' and has no terminator; the stored tip stops at the buffer's
  // size.
  std::memset(data.szTip, 'a', sizeof data.szTip);
  EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
  EXPECT_EQ(kiv::TrayIcons()[0].tip, std::string(sizeof data.szTip, 'a'));
}

TEST_F(TrayIconTest, MouseEventsReachTheWindowAsItsCallbackMessage) {
  std::vector<std::tuple<HWND, UINT, WPARAM, LPARAM>> posted;
  kiv::SetTrayMessageSink([&](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    posted.emplace_back(window, message, wParam, lParam);
  });
  NOTIFYICONDATAA withMessage = Data(Window(8), 102, NIF_MESSAGE, 0x9EA, "");
  NOTIFYICONDATAA withoutMessage = Data(Window(8), 103, NIF_TIP, 0, "");
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &withMessage));
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &withoutMessage));
  // WM_RBUTTONDOWN; it comes back unchanged as the posted message's lParam.
  const UINT kRightButtonDown = 0x0204;
  EXPECT_TRUE(kiv::TrayIconEvent(Window(8), 102, kRightButtonDown));
  // Icon 103 was added without NIF_MESSAGE, so it has nothing to post and the event is refused.
  EXPECT_FALSE(kiv::TrayIconEvent(Window(8), 103, kRightButtonDown)) << "no callback message";
  EXPECT_FALSE(kiv::TrayIconEvent(Window(8), 104, kRightButtonDown)) << "no such icon";
  ASSERT_EQ(posted.size(), 1u);
  // The posted message goes to the icon's window, uses its callback message, and carries the icon
  // id as wParam and the mouse message as lParam.
  EXPECT_EQ(posted[0], std::make_tuple(Window(8), 0x9EAu, WPARAM{102}, LPARAM{kRightButtonDown}));
}

TEST_F(TrayIconTest, ThereIsNoTrayUntilTheDisplaySaysSo) {
  // False after the reset, because TearDown clears the flag after every test.
  EXPECT_FALSE(kiv::DisplayHasTray());
  kiv::SetDisplayHasTray(true);
  EXPECT_TRUE(kiv::DisplayHasTray());
}

}  // namespace
