// The login dialog, headless, against the stand-in's four accounts and its
// switches: what each account's login leads to (settings, globals, the user
// id on the market port, the risk disclosure and its report, the phone
// reminder, the error boxes), the checks before a request, the automatic
// login on the virtual clock, the remembered settings, the window's region,
// and the registration page offered to old users.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/DataTypes.h"
#include "net/FieldIds.h"
#include "platform/sys/Shell.h"
#include "shell/account/ModifyPwdDlg.h"
#include "tests/shell/account/LoginTestSupport.h"

namespace kiv::test {
namespace {

constexpr const char* kWrongNameOrPassword = "|错误的用户名或密码, \r\n请重新输入!";

class LoginDialogTest : public LoginTest {};

// A login the dialog refuses: what is typed, and the box that says why.
struct RefusedLoginCase {
  const char* name;
  const char* user;
  const char* password;
  std::string box;
};

// An account the service accepts, typed in capitals with the save-password box ticked from off to
// on: the settings keep the lower-cased name while the dialog's own member keeps "RY0001" as
// typed. AutoLogin is still written as "0" because only the save-password box was clicked.
TEST_F(LoginDialogTest, AnAcceptedAccountIsRememberedAnnouncedAndLetIn) {
  CKiv_Dlg_Login dlg(config_, service_);
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    TypeName(d, dlg, "RY0001");
    TypePassword(d, dlg, "123456");
    ToggleSavePassword(d, dlg);
    PressLogin(d, dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Setting("SaveKey"), "1");
  EXPECT_EQ(Setting("UserName"), "ry0001") << "lower-cased while the password is remembered";
  EXPECT_EQ(Setting("PassWord"), "123456");
  EXPECT_EQ(Setting("AutoLogin"), "0");
  EXPECT_EQ(g_LoginUserName, "ry0001");
  EXPECT_EQ(g_LoginPassword, "123456");
  EXPECT_EQ(g_LoginUserId.load(), 10001);
  EXPECT_EQ(config_.GetServerTime(), kAccountNow);
  EXPECT_EQ(dlg.m_strLoginName, "RY0001");
  EXPECT_EQ(dlg.m_strPassword, "123456");
  ASSERT_TRUE(server_->WaitForRequests(1));
  EXPECT_EQ(AnnouncedUsers(), std::vector<int32_t>{10001});
  // Requests that the login's threads may still be sending are counted only once those threads are
  // joined, so the two counts below are final.
  JoinLoginThreads();
  EXPECT_TRUE(Requested("/post.html").empty()) << "pclogged 12: nothing to accept";
  EXPECT_EQ(Requested("/api/activeip").size(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(LoginDialogTest, AnAccountThatMustReadTheDisclosureReportsItsAcceptance) {
  struct Case {
    const char* name;
    bool accept;
    INT_PTR result;
  };
  // Declined first: an acceptance is kept by the service.
  for (const Case& c : {Case{"declined", false, IDCANCEL}, Case{"accepted", true, IDOK}}) {
    SCOPED_TRACE(c.name);
    CKiv_Dlg_Login dlg(config_, service_);
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      LogIn(d, dlg, "ry0002", "123456");
      AnswerDisclosure(d, c.accept);
    });
    EXPECT_EQ(result, c.result);
    // Joined before the service's record and the requests are read, so a report still in flight
    // counts.
    JoinLoginThreads();
    // Written before the disclosure, whatever its answer.
    EXPECT_EQ(Setting("SaveKey"), "0");
    EXPECT_EQ(Setting("AutoLogin"), "0");
    EXPECT_EQ(server_->AccountService().FindUser("ry0002")->pclogged, c.accept ? 12 : 10);
    const std::vector<std::string> reports = Requested("/post.html");
    ASSERT_EQ(reports.size(), c.accept ? 1u : 0u);
    if (c.accept) {
      // rfind with position 0 is a starts-with test. The report must begin with the name and
      // pclogged=12, and the value after pclogtime is not compared.
      EXPECT_EQ(reports[0].rfind("/post.html?ac=user_modify&username=ry0002&pclogged=12&pclogtime=", 0), 0u)
          << reports[0];
    }
  }
}

// ry0003 has no phone, so each accepted request of it ends in the reminder instead of letting the
// user in.
TEST_F(LoginDialogTest, AnAccountWithoutAPhoneGetsTheReminderAtEveryAttempt) {
  CKiv_Dlg_Login dlg(config_, service_);
  int reminders = 0;
  bool stayedOpen = false;
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    LogIn(d, dlg, "ry0003", "123456");
    ASSERT_TRUE(WaitFor<CKiv_Dlg_PhoneBind>(d));
    ++reminders;
    // Its first button: back to the login, which runs nothing any more.
    ClickReminder(d, [](const CRect& client) { return CPoint(client.right - 220 + 45, client.bottom - 50 + 15); });
    // The second press waits until no login is running; a press during a running login would be
    // ignored, as ASecondLoginWhileOneRunsSendsNothing shows.
    ASSERT_TRUE(d.WaitOnUi([&] { return Over<CKiv_Dlg_Login>() != nullptr && !dlg.LoginRunning(); }));
    stayedOpen = true;
    PressLogin(d, dlg);
    ASSERT_TRUE(WaitFor<CKiv_Dlg_PhoneBind>(d));
    ++reminders;
    // The close cross this time: the program's start ends.
    ClickReminder(d, [](const CRect& client) { return CPoint(client.right - 18, client.top + 11); });
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(reminders, 2);
  EXPECT_EQ(result, IDCANCEL);
  // Two attempts send two requests. Neither attempt announced a user, since both stopped at the
  // reminder.
  EXPECT_EQ(LoginRequests(), 2u);
  EXPECT_TRUE(AnnouncedUsers().empty());
}

// Three different causes end in one and the same box, and the dialog stays open after each of
// them.
TEST_F(LoginDialogTest, RefusedLoginsShowTheirBoxAndTheDialogStays) {
  const RefusedLoginCase cases[] = {
      {"the refused account", "ry0004", "123456", kWrongNameOrPassword},
      {"an unknown account", "ry0099", "123456", kWrongNameOrPassword},
      {"a wrong password", "ry0001", "654321", kWrongNameOrPassword},
  };
  for (const RefusedLoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes() keeps growing across the loop, so each case counts from the size it had before.
    const size_t before = Boxes().size();
    CKiv_Dlg_Login dlg(config_, service_);
    bool open = false;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      LogIn(d, dlg, c.user, c.password);
      ASSERT_TRUE(WaitForFailureBox(d, dlg, before));
      // Asked while the failure box has just been shown and before CloseLogin, so true means the
      // refusal itself left the window in place.
      open = d.AskUi([&] { return ::IsWindow(dlg.m_hWnd) != FALSE; });
      CloseLogin(d, dlg);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), c.box) << "captioned with the theme's caption, empty during login";
  }
  EXPECT_TRUE(AnnouncedUsers().empty());
  EXPECT_EQ(g_LoginUserName, "");
}

TEST_F(LoginDialogTest, AnUnreachableServiceFailsTheLogin) {
  struct Case {
    const char* name;
    bool portClosed;
  };
  // The stopped server comes last, because nothing in the loop starts it again.
  for (const Case& c : {Case{"an error status", false}, Case{"the port closed", true}}) {
    SCOPED_TRACE(c.name);
    if (c.portClosed) {
      Http().Stop();
    } else {
      Http().FailEndpoint("/api/login.html", 500);
    }
    const size_t before = Boxes().size();
    CKiv_Dlg_Login dlg(config_, service_);
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      LogIn(d, dlg, "ry0001", "123456");
      ASSERT_TRUE(WaitForFailureBox(d, dlg, before));
      CloseLogin(d, dlg);
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), "|无法连接服务器");
  }
  // Neither the activeip call nor a user id appear, so nothing that follows an accepted login ran.
  EXPECT_TRUE(Requested("/api/activeip").empty());
  EXPECT_EQ(g_LoginUserId.load(), 0);
}

TEST_F(LoginDialogTest, ASecondLoginWhileOneRunsSendsNothing) {
  // The stalled endpoint holds the first request, so the login is still running when Enter is
  // pressed.
  Http().StallEndpoint("/api/login.html", true);
  CKiv_Dlg_Login dlg(config_, service_);
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    ASSERT_NO_FATAL_FAILURE(PressLoginWhileOneRuns(d, dlg));
    d.OnUi([&] {
      Screen().PressKey(VK_RETURN);
      PumpInput();
    });
    // The one login's exchange fails, every transport of it.
    Http().FailEndpoint("/api/login.html", 500);
    Http().StallEndpoint("/api/login.html", false);
    ASSERT_TRUE(d.WaitOnUi([&] { return !Boxes().empty(); }));
    JoinLoginThreads();
    CloseLogin(d, dlg);
  });
  EXPECT_EQ(result, IDCANCEL);
  // Three requests and a single box make up one login; a login started by the Enter key would have
  // added requests and a box of its own.
  EXPECT_EQ(LoginRequests(), 3u) << "one login: HttpGet, the Asio client and the fallback, once each";
  EXPECT_EQ(Boxes(), std::vector<std::string>{"|无法连接服务器"});
}

// Every case is refused inside the dialog: no login is running right after the press, and
// LoginRequests stays 0 over all five cases.
TEST_F(LoginDialogTest, NameAndPasswordAreCheckedBeforeAnyRequest) {
  const RefusedLoginCase cases[] = {
      {"no name", "", "123456", "|请输入用户名!"},
      {"the name's placeholder", "用户名", "123456", "|请输入用户名!"},
      {"no password", "ry0001", "", "|请输入密码!"},
      {"another account prefix", "ab0001", "123456", "翠溪证券投顾咨询|该账号不支持此版本登录！"},
      {"blanks before another prefix", "  xr0001", "123456", "翠溪证券投顾咨询|该账号不支持此版本登录！"},
  };
  for (const RefusedLoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Boxes().size();
    CKiv_Dlg_Login dlg(config_, service_);
    bool running = true;
    ModalDriver driver;
    driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      LogIn(d, dlg, c.user, c.password);
      running = d.AskUi([&] { return dlg.LoginRunning(); });
      CloseLogin(d, dlg);
    });
    EXPECT_FALSE(running);
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), c.box);
  }
  EXPECT_EQ(LoginRequests(), 0u);

  // Blanks and the prefix in lower case pass.
  EXPECT_TRUE(CKiv_Dlg_Login::CheckAccountPrefix("  ry0001"));
  // A leading tab is skipped like blanks, and the two prefix letters pass in any case mix with
  // nothing after them.
  EXPECT_TRUE(CKiv_Dlg_Login::CheckAccountPrefix("\trY"));
  // A single letter is too short to hold the prefix.
  EXPECT_FALSE(CKiv_Dlg_Login::CheckAccountPrefix("r"));
  // The prefix must start the name once blanks are skipped, so a digit before it fails.
  EXPECT_FALSE(CKiv_Dlg_Login::CheckAccountPrefix("1ry"));
}

// Settings saved with both boxes ticked start the automatic login at kAutoLoginMs on the virtual
// clock. Clicking the automatic-login box stops it; clicking the save-password box does not.
TEST_F(LoginDialogTest, AutomaticLoginComesAtThreeSecondsUnlessItsBoxIsClicked) {
  enum class Press { kNone, kSavePassword, kAutoLogin };
  struct Case {
    const char* name;
    Press click;
    bool logsIn;
  };
  const Case cases[] = {{"left alone", Press::kNone, true},
                        {"记住密码 clicked", Press::kSavePassword, true},
                        {"自动登录 clicked", Press::kAutoLogin, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetSettings({{"SaveKey", "1"}, {"UserName", "ry0001"}, {"PassWord", "123456"}, {"AutoLogin", "1"}});
    const size_t before = LoginRequests();
    CKiv_Dlg_Login dlg(config_, service_);
    size_t atAlmostThree = 0;
    bool runningAtThree = false;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      if (c.click == Press::kSavePassword) ToggleSavePassword(d, dlg);
      if (c.click == Press::kAutoLogin) ToggleAutoLogin(d, dlg);
      // The clicks moved the clock on by a second each.
      const uint64_t clicked = c.click == Press::kNone ? 0 : 1000;
      // Each case lands one millisecond short of kAutoLoginMs. With no click that is kAutoLoginMs
      // - 1; with a click it is the click's 1000 plus kAutoLoginMs - 1001.
      clock_.Advance(kAutoLoginMs - 1 - clicked);
      d.OnUi([&] { PumpInput(); });
      atAlmostThree = LoginRequests() - before;
      clock_.Advance(1);
      d.OnUi([&] { PumpInput(); });
      // An automatic login that went through may already have closed the dialog with IDOK, so a
      // closed window counts as logged in.
      runningAtThree = d.AskUi([&] { return !::IsWindow(dlg.m_hWnd) || dlg.LoginRunning(); });
      // Only the case whose automatic login was stopped still has the dialog open to close.
      if (!c.logsIn) CloseLogin(d, dlg);
    });
    EXPECT_EQ(atAlmostThree, 0u);
    EXPECT_EQ(runningAtThree, c.logsIn);
    EXPECT_EQ(result, c.logsIn ? IDOK : IDCANCEL);
    EXPECT_EQ(LoginRequests() - before, c.logsIn ? 1u : 0u);
    // Unticking save-password clears SaveKey but leaves AutoLogin at "1", and the automatic login
    // still went ahead.
    if (c.click == Press::kSavePassword) {
      EXPECT_EQ(Setting("SaveKey"), "0");
      EXPECT_EQ(Setting("AutoLogin"), "1");
    }
  }
}

// Four saved states without a usable saved password: the automatic-login box stays ticked, yet
// nothing is sent until the user presses login.
TEST_F(LoginDialogTest, WithoutASavedPasswordTheTickedAutomaticLoginWaitsForTheUser) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> saved;
  };
  const Case cases[] = {
      {"记住密码 not ticked", {{"SaveKey", "0"}, {"UserName", "ry0001"}, {"PassWord", ""}, {"AutoLogin", "1"}}},
      {"记住密码 ticked, no password",
       {{"SaveKey", "1"}, {"UserName", "ry0001"}, {"PassWord", ""}, {"AutoLogin", "1"}}},
      {"记住密码 not ticked, a password left behind",
       {{"SaveKey", "0"}, {"UserName", "ry0001"}, {"PassWord", "123456"}, {"AutoLogin", "1"}}},
      {"no name either", {{"AutoLogin", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own registry file, numbered 0 to 3 by its index in cases, so settings
    // written by one case's login never reach the next case.
    SetRegistryFileForTesting(scratch_.File("registry-" + std::to_string(&c - cases) + ".ini").c_str());
    SetSettings(c.saved);
    const size_t before = LoginRequests();
    const size_t boxesBefore = Boxes().size();
    CKiv_Dlg_Login dlg(config_, service_);
    size_t afterWaiting = 0;
    bool ticked = false;
    ModalDriver driver;
    const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
      ASSERT_TRUE(Opened(d, dlg));
      clock_.Advance(2 * kAutoLoginMs);
      d.OnUi([&] { PumpInput(); });
      afterWaiting = LoginRequests() - before;
      // LogsInAutomatically returns a BOOL, hence the comparison with FALSE.
      ticked = d.AskUi([&] { return dlg.LogsInAutomatically() != FALSE; });
      // The user logs in: the tick is kept for the next start.
      TypeName(d, dlg, "ry0001");
      TypePassword(d, dlg, "123456");
      PressLogin(d, dlg);
    });
    EXPECT_EQ(afterWaiting, 0u) << "nothing sent by itself";
    EXPECT_TRUE(ticked);
    EXPECT_EQ(Boxes().size(), boxesBefore) << "no refusal shown";
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(LoginRequests() - before, 1u);
    // A manual login leaves the ticked automatic login saved.
    EXPECT_EQ(Setting("AutoLogin"), "1");
  }
}

TEST_F(LoginDialogTest, AfterAPasswordChangeTheNextAutomaticLoginSendsTheNewPassword) {
  // A login with both boxes ticked, as the previous start left it.
  SetSettings({{"SaveKey", "1"}, {"UserName", "ry0001"}, {"PassWord", "123456"}, {"AutoLogin", "1"}});
  // The globals hold the logged-in name and password that the password change starts from.
  g_LoginUserName = "ry0001";
  g_LoginPassword = "123456";
  {
    CModifyPwdDlg change;
    ModalDriver driver;
    const INT_PTR result = driver.Run(change, [&](ModalDriver& d) {
      ASSERT_TRUE(d.WaitOnUi([&] { return ::IsWindowVisible(change.m_hWnd) != FALSE; }));
      d.OnUi([&] {
        change.SetDlgItemText(kIdcOldPassword, "123456");
        change.SetDlgItemText(kIdcNewPassword, "n3w");
        change.SetDlgItemText(kIdcRepeatPassword, "n3w");
      });
      Click(d, [&] { return CentreOn(change, kIdcDialogAccept); });
      // Accepting does not close the change dialog. The test waits for Changed, then closes it
      // with the close button, and the result is still IDOK.
      ASSERT_TRUE(d.WaitOnUi([&] { return change.Changed(); }));
      Click(d, [&] { return CentreOn(change, kIdcDialogClose); });
    });
    ASSERT_EQ(result, IDOK);
  }
  // The next start: the login goes by itself, and is let in.
  CKiv_Dlg_Login dlg(config_, service_);
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    // Exactly kAutoLoginMs fires the automatic login. g_LoginPassword ending as "n3w" shows the
    // stored password had been replaced by the change.
    clock_.Advance(kAutoLoginMs);
    d.OnUi([&] { PumpInput(); });
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_LoginPassword, "n3w");
  EXPECT_TRUE(Boxes().empty());
}

// A stored name and password are shown on opening. After a login with saving turned off, the
// password is cleared but the stored name stays ry0009 rather than the typed ry0001.
TEST_F(LoginDialogTest, WithoutRememberingThePasswordTheStoredNameStays) {
  SetSettings({{"SaveKey", "1"}, {"UserName", "ry0009"}, {"PassWord", "secret"}});
  CKiv_Dlg_Login dlg(config_, service_);
  std::string shownName, shownPassword;
  bool passwordShown = false;
  ModalDriver driver;
  const INT_PTR result = driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    d.OnUi([&] {
      dlg.GetDlgItemText(kIdcLoginUserName, shownName);
      dlg.GetDlgItemText(kIdcLoginPassword, shownPassword);
      passwordShown = dlg.GetDlgItem(kIdcLoginPassword)->IsWindowVisible() != FALSE;
    });
    TypeName(d, dlg, "ry0001");
    TypePassword(d, dlg, "123456");
    ToggleSavePassword(d, dlg);  // off
    PressLogin(d, dlg);
  });
  EXPECT_EQ(shownName, "ry0009");
  EXPECT_EQ(shownPassword, "secret");
  EXPECT_TRUE(passwordShown);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Setting("SaveKey"), "0");
  EXPECT_EQ(Setting("PassWord"), "");
  EXPECT_EQ(Setting("UserName"), "ry0009");
  EXPECT_EQ(g_LoginUserName, "ry0001");
}

// The stored password is filled only for the stored name, and the match ignores case: "RY0001"
// gets it, "ry0002" does not.
TEST_F(LoginDialogTest, EnteringThePasswordBoxFillsTheStoredPasswordForTheStoredName) {
  SetSettings({{"UserName", "ry0001"}, {"PassWord", "123456"}, {"SaveKey", "0"}});
  CKiv_Dlg_Login dlg(config_, service_);
  std::string forStored, forOther;
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    TypeName(d, dlg, "RY0001");
    // Clicking the password box's hint is enough to enter the box and fill it.
    Click(d, [&] { return CentreOn(dlg, kIdcLoginPasswordHint); });
    d.OnUi([&] { dlg.GetDlgItemText(kIdcLoginPassword, forStored); });
    d.OnUi([&] { dlg.SetDlgItemText(kIdcLoginPassword, ""); });
    TypeName(d, dlg, "ry0002");
    // Focus goes from the name box into the password box, so the fill is attempted again for the
    // new name.
    Click(d, [&] { return CentreOn(dlg, kIdcLoginUserName); });
    Click(d, [&] { return CentreOn(dlg, kIdcLoginPassword); });
    d.OnUi([&] { dlg.GetDlgItemText(kIdcLoginPassword, forOther); });
    CloseLogin(d, dlg);
  });
  EXPECT_EQ(forStored, "123456");
  EXPECT_EQ(forOther, "");
}

TEST_F(LoginDialogTest, AnOldUserNameIsOfferedTheRegistrationPage) {
  const std::string opened = scratch_.File("opened.txt");
  // The opener becomes a shell that writes its first argument ($0) to a scratch file, so the page
  // that would be opened can be read back. yesNoAnswer_ answers the box's question with yes.
  SetShellOpenerForTesting({"/bin/sh", "-c", "printf %s \"$0\" > '" + opened + "'"});
  yesNoAnswer_ = IDYES;
  CKiv_Dlg_Login dlg(config_, service_);
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    TypeName(d, dlg, "1234567");
    // What a refused login of this name posts: such names never pass the
    // prefix check, so the worker is played here.
    d.OnUi([&] {
      // UpdateData(TRUE) moves the typed name into the dialog's members first, as a real attempt
      // would before its failure is posted.
      dlg.UpdateData(TRUE);
      dlg.PostMessage(WM_KIV_LOGIN_FAILED, kLoginRejected, 0);
      Pump();
    });
    CloseLogin(d, dlg);
  });
  // The default opener is put back before the assertions, which may end the test early.
  SetShellOpenerForTesting({});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("是否转到远澜社区注册新用户?"), std::string::npos);
  // The opener runs as a separate process, so its file is waited for instead of read at once.
  ASSERT_TRUE(WaitUntil([&] { return !ReadFileBytes(opened).empty(); }));
  EXPECT_EQ(ReadFileBytes(opened), "http://" + Authority() + "/account/register");
}

// The region cuts only the curve: the corner pixel shows the desktop colour, while the point 8
// pixels down the left edge and the point 8 pixels in on both axes belong to the dialog.
TEST_F(LoginDialogTest, ItsCornersAreCutByItsRegion) {
  CKiv_Dlg_Login dlg(config_, service_);
  CRect window;
  COLORREF corner = 0, inside = 0, belowCorner = 0;
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    d.OnUi([&] {
      dlg.GetWindowRect(&window);
      corner = Screen().ScreenPixel(window.left, window.top);
      belowCorner = Screen().ScreenPixel(window.left, window.top + 8);
      inside = Screen().ScreenPixel(window.left + 8, window.top + 8);
      dlg.EndDialog(IDCANCEL);
    });
  });
  EXPECT_EQ(corner, HeadlessDisplay::kDesktopColor) << "the screen beneath shows through the curved corner";
  EXPECT_NE(belowCorner, HeadlessDisplay::kDesktopColor);
  EXPECT_NE(inside, HeadlessDisplay::kDesktopColor);
  // The width is compared after scaling 270 with the fixture's scale, not as raw pixels.
  EXPECT_EQ(window.Width(), scale_.ScaleX(270));
}

TEST_F(LoginDialogTest, TheCheckBoxesShowTheirState) {
  CKiv_Dlg_Login dlg(config_, service_);
  COLORREF before = 0, after = 0, ticked = 0, unticked = 0;
  ModalDriver driver;
  driver.Run(dlg, [&](ModalDriver& d) {
    ASSERT_TRUE(Opened(d, dlg));
    // Samples the check skin 6 pixels into its left and top, with the skin centred vertically in
    // the save-password area. For example, an area 20 tall and a skin 12 tall give an offset of 4,
    // so the sample falls 10 rows into the area.
    auto boxPixel = [&] {
      const CRect area = dlg.SavePasswordArea();
      return ClientPixel(dlg, area.left + 6, area.top + (area.Height() - SkinSize(kIdbLoginChecked).cy) / 2 + 6);
    };
    d.OnUi([&] { before = boxPixel(); });
    ToggleSavePassword(d, dlg);
    d.OnUi([&] { after = boxPixel(); });
    CloseLogin(d, dlg);
  });
  ticked = SkinPixel(kIdbLoginChecked, 6, 6);
  unticked = SkinPixel(kIdbLoginUnchecked, 6, 6);
  // The two skins must differ at that pixel, or the two comparisons below could not tell ticked
  // from unticked.
  ASSERT_NE(ticked, unticked);
  EXPECT_EQ(before, unticked);
  EXPECT_EQ(after, ticked);
  // Read after Run returns: the dialog's state outlives its window.
  EXPECT_TRUE(dlg.SavesPassword());
}

}  // namespace
}  // namespace kiv::test
