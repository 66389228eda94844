// The password change against the stand-in's account service: the status
// each case shows, the requests it sends or holds back, the password the
// running program keeps, and the request's URL; and the UTF-8 conversion
// that never cuts.
#include "shell/account/ModifyPwdDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/account/AccountIds.h"
#include "shell/login/AnsiToUtf8.h"
#include "tests/shell/AccountTestSupport.h"
#include "tests/shell/ModalDriver.h"

namespace kiv::test {
namespace {

class ModifyPwdDlgTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    g_LoginUserName = "ry0001";
    g_LoginPassword = "123456";
  }
  // Once the dialog shows: types the old password, the new one and its
  // repetition, and clicks OK.
  void Ask(ModalDriver& d, CModifyPwdDlg& dlg, const std::string& old, const std::string& fresh,
           const std::string& again) {
    // The fields are only filled once the dialog is visible, so the edits exist.
    ASSERT_TRUE(d.WaitOnUi([&] { return ::IsWindowVisible(dlg.m_hWnd) != FALSE; }));
    d.OnUi([&] {
      dlg.SetDlgItemText(kIdcOldPassword, old.c_str());
      dlg.SetDlgItemText(kIdcNewPassword, fresh.c_str());
      dlg.SetDlgItemText(kIdcRepeatPassword, again.c_str());
    });
    Confirm(d, dlg);
  }
  void Confirm(ModalDriver& d, CModifyPwdDlg& dlg) {
    clock_.Advance(1000);  // apart from the last click: no double click
    d.OnUi([&] {
      CRect r;
      // The accept button's centre in screen coordinates, clicked as a user would.
      dlg.GetDlgItem(kIdcDialogAccept)->GetWindowRect(&r);
      Screen().Click(r.CenterPoint());
      Pump();
    });
  }
  std::string Status(ModalDriver& d, CModifyPwdDlg& dlg) {
    std::string text;
    d.OnUi([&] { dlg.GetDlgItemText(kIdcPasswordStatus, text); });
    return text;
  }
  size_t ChangeRequests() const { return Requested("/account.html").size(); }
  // After a change the service took: the status line says so, in the
  // change's colour, with the dialog still open; its close button ends it.
  void CloseAfterTheChange(ModalDriver& d, CModifyPwdDlg& dlg) {
    ASSERT_TRUE(d.WaitOnUi([&] { return !dlg.ChangeRunning(); }));
    // After the wait, the dialog must report the change as made and show its status text.
    EXPECT_TRUE(dlg.Changed());
    EXPECT_EQ(Status(d, dlg), CModifyPwdDlg::kChanged);
    // The colour is searched pixel by pixel over the status line's rectangle, inside a wait
    // because painting may come after the text is set.
    EXPECT_TRUE(d.WaitOnUi([&] {
      CRect r;
      dlg.GetDlgItem(kIdcPasswordStatus)->GetWindowRect(&r);
      bool coloured = false;
      for (int y = r.top; y < r.bottom && !coloured; ++y) {
        for (int x = r.left; x < r.right && !coloured; ++x) {
          coloured = Screen().ScreenPixel(x, y) == CModifyPwdDlg::kChangedText;
        }
      }
      return coloured;
    })) << "the word drawn on the status line";
    EXPECT_TRUE(d.AskUi([&] { return ::IsWindowVisible(dlg.m_hWnd) != FALSE; }));
    clock_.Advance(1000);
    d.OnUi([&] {
      CRect r;
      // The close button ends the dialog; the tests that use this expect IDOK from it after a
      // change.
      dlg.GetDlgItem(kIdcDialogClose)->GetWindowRect(&r);
      Screen().Click(r.CenterPoint());
      Pump();
    });
  }
};

TEST_F(ModifyPwdDlgTest, EachCaseShowsItsStatus) {
  struct Case {
    const char* name;
    std::string loginPassword, old, fresh, again;
    const char* status;
    size_t requests;
  };
  // The first two are refused by the dialog itself (no request). A wrong old password wins over a
  // mismatch, so the old one is checked first. The third passes the local check, since the program
  // holds 999999, and is refused by the service.
  const Case cases[] = {
      {"a wrong old password beside two different new ones", "123456", "bad", "a", "b", "原密码不正确", 0},
      {"two different new passwords", "123456", "123456", "abc", "abd", "两次密码不一致", 0},
      {"an old password the service does not know", "999999", "999999", "abc", "abc", "原密码不正确", 1},
      {"an empty new password, sent for the service to judge", "123456", "123456", "", "", "新密码格式不正确", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The password the program holds is what the old one is compared with locally.
    g_LoginPassword = c.loginPassword;
    const size_t before = ChangeRequests();
    CModifyPwdDlg dlg;
    std::string shown;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, c.old, c.fresh, c.again));
      ASSERT_TRUE(d.WaitOnUi([&] { return !dlg.ChangeRunning(); }));
      shown = Status(d, dlg);
      d.OnUi([&] { dlg.EndDialog(IDCANCEL); });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shown, c.status);
    EXPECT_EQ(ChangeRequests() - before, c.requests);
    // No case here changes the held password, and the service keeps 123456 throughout.
    EXPECT_EQ(g_LoginPassword, c.loginPassword);
  }
  EXPECT_EQ(server_->AccountService().FindUser("ry0001")->password, "123456");
}

TEST_F(ModifyPwdDlgTest, TypingClearsTheStatusLine) {
  CModifyPwdDlg dlg;
  std::string before, after;
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    // A wrong old password, so the status shows the old-password message before typing.
    ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, "bad", "a", "a"));
    before = Status(d, dlg);
    d.OnUi([&] {
      CRect r;
      dlg.GetDlgItem(kIdcNewPassword)->GetWindowRect(&r);
      Screen().Click(r.CenterPoint());
      Screen().TypeText("x");
      Pump();
    });
    after = Status(d, dlg);
    d.OnUi([&] { Screen().PressKey(VK_ESCAPE); });
  });
  EXPECT_EQ(before, "原密码不正确");
  EXPECT_EQ(after, "");
}

TEST_F(ModifyPwdDlgTest, AFailingServiceIsNamedAndTheNextConfirmTriesAgain) {
  // As the stand-in answers a change its store cannot keep.
  Http().FailEndpoint("/account.html", 500);
  CModifyPwdDlg dlg;
  std::string shown = "?";
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, "123456", "new1", "new1"));
    ASSERT_TRUE(d.WaitOnUi([&] { return !dlg.ChangeRunning(); }));
    shown = Status(d, dlg);
    // A code of 0 takes the failure off, and the same fields are confirmed again without retyping.
    Http().FailEndpoint("/account.html", 0);
    Confirm(d, dlg);  // the service is back
    CloseAfterTheChange(d, dlg);
  });
  EXPECT_EQ(shown, CModifyPwdDlg::kChangeFailed);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_LoginPassword, "new1");
}

TEST_F(ModifyPwdDlgTest, AChangeTheServiceCannotKeepFailsWithAMessageAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& folder)> store;  // made, then its path
  };
  const Case cases[] = {
      {"the account store is a folder",
       [](const std::string& folder) {
         // A folder where the store file should be, so the service cannot write it.
         std::filesystem::create_directories(folder + "/accounts.json");
         return folder + "/accounts.json";
       }},
      {"a damaged store that cannot be moved aside",
       [](const std::string& folder) {
         const std::string store = folder + "/accounts.json";
         WriteFileBytes(store, "{damaged");
         // Every name a damaged store could be moved to (".damaged", then ".damaged.2" up to the
         // maximum) is taken by a folder, so the move aside cannot happen.
         for (int copy = 1; copy <= standin::kMaxDamagedStoreCopies; ++copy) {
           std::filesystem::create_directories(store + ".damaged" +
                                               (copy == 1 ? std::string() : "." + std::to_string(copy)));
         }
         return store;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scratch folder is named by the case's first letter: "the ..." or "a damaged ...".
    ScratchFolder folder(c.name[0] == 't' ? "store-folder" : "store-damaged");
    const std::string fault = server_->AccountService().UseStore(c.store(folder.path().string()));
    // The service must already report the store refused before the dialog is tried.
    EXPECT_NE(fault.find("refused"), std::string::npos) << fault;
    CModifyPwdDlg dlg;
    std::string shown = "?";
    ModalDriver driver;
    ::testing::internal::CaptureStderr();
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, "123456", "new1", "new1"));
      ASSERT_TRUE(d.WaitOnUi([&] { return !dlg.ChangeRunning(); }));
      shown = Status(d, dlg);
      d.OnUi([&] { dlg.EndDialog(IDCANCEL); });
    });
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(shown, CModifyPwdDlg::kChangeFailed);
    // Neither the program's nor the service's password changes when the store cannot keep the
    // change.
    EXPECT_EQ(g_LoginPassword, "123456");
    EXPECT_EQ(server_->AccountService().FindUser("ry0001")->password, "123456");
  }
}

TEST_F(ModifyPwdDlgTest, ASuccessfulChangeIsKeptAndTheNextChangeNeedsTheNewPassword) {
  // A space and an ampersand, so the new password must survive form encoding.
  const std::string fresh = "n3w p&ss";
  {
    CModifyPwdDlg dlg;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, "123456", fresh, fresh));
      CloseAfterTheChange(d, dlg);
    });
    EXPECT_EQ(result, IDOK);
  }
  EXPECT_EQ(g_LoginPassword, fresh);
  EXPECT_EQ(server_->AccountService().FindUser("ry0001")->password, fresh);

  CModifyPwdDlg again;
  std::string withTheOldOne;
  ModalDriver driver;
  const INT_PTR result = driver.Run(again, [&](ModalDriver& d) {
    // The held password is now fresh, so the old one is refused locally; the same dialog then
    // changes it back.
    ASSERT_NO_FATAL_FAILURE(Ask(d, again, "123456", "x", "x"));
    withTheOldOne = Status(d, again);
    ASSERT_NO_FATAL_FAILURE(Ask(d, again, fresh, "123456", "123456"));
    CloseAfterTheChange(d, again);
  });
  EXPECT_EQ(withTheOldOne, "原密码不正确");
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_LoginPassword, "123456");
}

TEST_F(ModifyPwdDlgTest, AChangeReachesTheSavedLoginOnlyWhenItHoldsThisUsersPassword) {
  constexpr const char* kNew = "<new>";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> saved;  // before the change
    bool accepted;                                           // the service takes the change
    const char* password;                                    // PassWord afterwards
  };
  const Case cases[] = {
      {"记住密码 ticked", {{"SaveKey", "1"}, {"UserName", "ry0001"}, {"PassWord", "123456"}}, true, kNew},
      {"记住密码 ticked, the name saved in another case",
       {{"SaveKey", "1"}, {"UserName", "RY0001"}, {"PassWord", "123456"}},
       true,
       kNew},
      {"记住密码 not ticked", {{"SaveKey", "0"}, {"UserName", "ry0001"}, {"PassWord", ""}}, true, ""},
      {"another user's saved login",
       {{"SaveKey", "1"}, {"UserName", "ry0009"}, {"PassWord", "secret"}},
       true,
       "secret"},
      {"nothing saved", {}, true, "<absent>"},
      {"a change the service refuses",
       {{"SaveKey", "1"}, {"UserName", "ry0001"}, {"PassWord", "123456"}},
       false,
       "123456"},
  };
  std::string current = "123456";  // the service's password for ry0001
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's position (0 to 5) names its own registry file and its new password, p0 to p5.
    const std::string index = std::to_string(&c - cases);
    SetRegistryFileForTesting(scratch_.File("registry-" + index + ".ini").c_str());
    for (const auto& value : c.saved) ASSERT_EQ(RegWriteSetting(value.first, value.second), 1);
    // A refused change: an old password the program holds but the service
    // does not know.
    const std::string old = c.accepted ? current : "999999";
    const std::string fresh = "p" + index;
    g_LoginPassword = old;
    CModifyPwdDlg dlg;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_NO_FATAL_FAILURE(Ask(d, dlg, old, fresh, fresh));
      if (c.accepted) {
        CloseAfterTheChange(d, dlg);
        return;
      }
      ASSERT_TRUE(d.WaitOnUi([&] { return !dlg.ChangeRunning(); }));
      d.OnUi([&] { dlg.EndDialog(IDCANCEL); });
    });
    EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
    // The service keeps each accepted change across cases, so current follows it.
    if (c.accepted) current = fresh;
    EXPECT_EQ(server_->AccountService().FindUser("ry0001")->password, current);
    // The saved password gets the new one only when saving is ticked and the saved name matches,
    // case aside; otherwise it stays as saved.
    EXPECT_EQ(Setting("PassWord"), c.password == kNew ? fresh : std::string(c.password));
  }
}

TEST_F(ModifyPwdDlgTest, TheRequestCarriesTheNameAsUtf8AndThePasswordsAsFormValues) {
  // The name is converted to UTF-8 and percent-escaped (three escapes per Chinese character),
  // while the passwords are form-encoded (space to '+', '&' to %26) without that conversion: the
  // new password's character takes two escapes.
  EXPECT_EQ(CModifyPwdDlg::ChangeUrl("h:81", "ry 用户", "a b&", "中%"),
            "http://h:81/account.html?ac=password&username=ry%20%E7%94%A8%E6%88%B7&password=a+b%26"
            "&newpassword=%D6%D0%25");
  // A long name and passwords are never cut.
  const std::string name(300, 'r');
  const std::string password(400, '%');
  const std::string url = CModifyPwdDlg::ChangeUrl("h", name, password, password);
  EXPECT_NE(url.find(name), std::string::npos);
  // Worked length: the bare URL, plus 300 unescaped 'r's, plus each of the 400 '%' in both
  // passwords becoming the three bytes %25, so 2 * 3 * 400 = 2400.
  EXPECT_EQ(url.size(), std::string("http://h/account.html?ac=password&username=&password=&newpassword=").size() + 300 +
                            2 * 3 * 400);
}

TEST(AnsiToUtf8Test, ConvertsWholeHoweverMuchLongerTheUtf8Is) {
  struct Case {
    const char* name;
    std::string ansi;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", "ry0001", "ry0001"},
      {"empty", "", ""},
      {"two GBK characters", "中文", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"0x80, one byte to three", "\x80", "\xE2\x82\xAC"},
      {"three 0x80 bytes, nine bytes", "\x80\x80\x80", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
  };
  // The last cases grow from one byte to three and from three to nine, so the output must take the
  // UTF-8 length, not the input's.
  for (const Case& c : cases) EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.name;
}

}  // namespace
}  // namespace kiv::test
