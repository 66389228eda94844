// Posting and sending, timers on the virtual clock, nested modal loops and
// the PreTranslateMessage chain.
#include <chrono>
#include <thread>
#include <vector>

#include "tests/platform/core/WindowTestSupport.h"

namespace kiv {
namespace test {
namespace {

constexpr UINT WM_TEST_A = WM_USER + 1;
constexpr UINT WM_TEST_B = WM_USER + 2;
constexpr UINT WM_TEST_PROGRAM = 0xFEC;  // a program message keeps its number

class MessageLoopTest : public WindowTest {};

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderThroughOnMessage) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  std::vector<std::pair<UINT, WPARAM>> got;
  w->hook = [&](UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg >= WM_USER) got.push_back({msg, wp});
    return false;
  };
  EXPECT_TRUE(w->PostMessage(WM_TEST_A, 1));
  EXPECT_TRUE(w->PostMessage(WM_TEST_PROGRAM, 2));
  EXPECT_TRUE(w->PostMessage(WM_TEST_B, 3));
  EXPECT_TRUE(got.empty());  // nothing runs until the loop takes them
  Pump();
  EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_TEST_A, 1}, {WM_TEST_PROGRAM, 2}, {WM_TEST_B, 3}}));
}

class OnMessageWnd : public CWnd {
 public:
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TEST_PROGRAM) return static_cast<LRESULT>(wParam * 2);
    return CWnd::OnMessage(msg, wParam, lParam);
  }
};

TEST_F(MessageLoopTest, SendOnTheOwningThreadCallsTheHandlerDirectly) {
  ScopedWindow<OnMessageWnd> w;
  ASSERT_TRUE(w.CreateEx(0, "x", "x", WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
  EXPECT_EQ(w.SendMessage(WM_TEST_PROGRAM, 21), 42);
}

TEST_F(MessageLoopTest, PostToNullWindowGoesToTheThreadQueue) {
  EXPECT_TRUE(PostMessage(nullptr, WM_TEST_A, 5, 6));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, WM_TEST_A);
  EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageLoopTest, MessagesPostedToAWindowDestroyedBeforeDispatchAreDropped) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->PostMessage(WM_TEST_A);
  w->DestroyWindow();
  log_.clear();
  Pump();
  EXPECT_TRUE(log_.empty());
}

TEST_F(MessageLoopTest, TimerFiresOnTheVirtualClockOncePerDueTime) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->SetTimer(7, 100);
  Pump();
  EXPECT_TRUE(Of("w", WM_TIMER).empty());
  clock_.Advance(99);
  Pump();
  EXPECT_TRUE(Of("w", WM_TIMER).empty());
  clock_.Advance(1);
  Pump();
  ASSERT_EQ(Of("w", WM_TIMER).size(), 1u);
  EXPECT_EQ(Of("w", WM_TIMER)[0].wParam, 7u);
  // A loop that was busy for ten periods gets one WM_TIMER, not ten.
  clock_.Advance(1000);
  Pump();
  EXPECT_EQ(Of("w", WM_TIMER).size(), 2u);
}

// Counts the flushes that bring the screen up to date.
class FlushCountingDisplay : public HeadlessDisplay {
 public:
  void Flush() override { ++flushes; }
  int flushes = 0;
};

// A UI thread that never runs out of work (each message brings the next, as
// requests arriving as fast as it handles them do) never waits, and waiting
// was when the screen was brought up to date: it is brought up to date
// every so often while the thread is busy, not after every message.
TEST_F(MessageLoopTest, TheScreenIsBroughtUpToDateWhileTheUiThreadNeverRunsOutOfWork) {
  auto display = std::make_unique<FlushCountingDisplay>();
  FlushCountingDisplay* screen = display.get();
  SetDisplay(std::move(display));
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A) {
      clock_.Advance(10);  // each request takes a while
      w->PostMessage(WM_TEST_A);
    }
    return false;
  };
  Pump();  // idle: the screen is up to date
  screen->flushes = 0;
  w->PostMessage(WM_TEST_A);
  auto handleRequests = [&](int count) {
    int handled = 0;
    MSG msg;
    while (handled < count && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TEST_A) ++handled;
      DispatchMessage(&msg);
    }
    return handled;
  };
  ASSERT_EQ(handleRequests(5), 5);
  EXPECT_EQ(screen->flushes, 0);        // a short burst waits for the thread to go idle
  ASSERT_EQ(handleRequests(100), 100);  // a second of work
  EXPECT_GE(screen->flushes, 5);
  EXPECT_LE(screen->flushes, 20);
}

// Posted messages come before input, but a thread whose posted messages
// never run out (another process's requests arriving as fast as they are
// handled) still reads the user's keys: after a while of posted work, input
// gets a turn ahead of the next one. The bound is work, not luck: the key
// must come before hundreds of times the while.
TEST_F(MessageLoopTest, AKeyGetsATurnWhilePostedMessagesNeverRunOut) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->SetFocus();
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // each request takes a while
      w->PostMessage(WM_TEST_A);
    }
    return false;
  };
  Pump();
  w->PostMessage(WM_TEST_A);
  Screen().KeyDown('6');
  int handled = 0;
  bool keySeen = false;
  MSG msg;
  while (!keySeen && handled < 5000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_TEST_A) ++handled;
    keySeen = msg.message == WM_KEYDOWN && msg.wParam == '6';
    DispatchMessage(&msg);
  }
  EXPECT_TRUE(keySeen) << "after " << handled << " posted messages";
  EXPECT_GE(handled, 1);  // the posted message came first
}

// A run ends when the posted messages run out, also for a thread that
// drains its queue with PeekMessage and never waits: a post made after an
// idle while is a run of its own and comes before the input queued beside
// it (a test's key that was to reach the dialog the post opens).
TEST_F(MessageLoopTest, APostAfterAnIdleWhileStartsARunOfItsOwn) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->SetFocus();
  std::vector<UINT> order;
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A || msg == WM_KEYDOWN) order.push_back(msg);
    return false;
  };
  Pump();
  w->PostMessage(WM_TEST_A);
  Pump();  // a run of one, drained without a wait
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  order.clear();
  Screen().KeyDown('6');
  w->PostMessage(WM_TEST_A);
  Pump();
  EXPECT_EQ(order, (std::vector<UINT>{WM_TEST_A, WM_KEYDOWN}));
}

// When a long posted run gives the paints their turn, every window waiting
// for one is painted before the posted messages go on: a dialog shown while
// requests flood the thread drew one control per run, its controls black
// for seconds. The bound is work, not luck: one posted run per control
// would be ten times over it.
TEST_F(MessageLoopTest, APostedRunsPaintTurnPaintsEveryWaitingWindow) {
  TestWnd* top = Top("top", CRect(0, 0, 400, 100));
  constexpr int kControls = 20;
  std::vector<TestWnd*> controls;
  for (int i = 0; i < kControls; ++i) controls.push_back(Child(top, "c", CRect(i * 20, 0, i * 20 + 18, 18)));
  top->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // each request takes a while
      top->PostMessage(WM_TEST_A);
    }
    return false;
  };
  Pump();
  top->PostMessage(WM_TEST_A);
  top->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  const auto waiting = [&] {
    int n = 0;
    for (TestWnd* c : controls) n += ::GetUpdateRect(c->m_hWnd, nullptr, FALSE) ? 1 : 0;
    return n;
  };
  int handled = 0, between = 0;
  bool painting = false;
  MSG msg;
  while (waiting() > 0 && handled < 20000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_TEST_A) {
      ++handled;
      if (painting) ++between;
    }
    painting = painting || msg.message == WM_PAINT;
    DispatchMessage(&msg);
  }
  EXPECT_EQ(waiting(), 0) << "after " << handled << " posted messages";
  EXPECT_LT(between, 100) << "posted messages handled between the first paint and the last";
}

TEST_F(MessageLoopTest, SettingAnExistingTimerReplacesItAndKillStopsIt) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->SetTimer(1, 100);
  clock_.Advance(60);
  w->SetTimer(1, 100);  // restarts the period
  clock_.Advance(60);
  Pump();
  EXPECT_TRUE(Of("w", WM_TIMER).empty());
  clock_.Advance(40);
  Pump();
  EXPECT_EQ(Of("w", WM_TIMER).size(), 1u);
  EXPECT_TRUE(w->KillTimer(1));
  EXPECT_FALSE(w->KillTimer(1));
  clock_.Advance(500);
  Pump();
  EXPECT_EQ(Of("w", WM_TIMER).size(), 1u);
}

TEST_F(MessageLoopTest, TimersOfDifferentWindowsAndIdsAreIndependent) {
  TestWnd* a = Top("a", CRect(0, 0, 10, 10));
  TestWnd* b = Top("b", CRect(0, 0, 10, 10));
  a->SetTimer(1, 50);
  a->SetTimer(2, 200);
  b->SetTimer(1, 100);
  for (int i = 0; i < 4; ++i) {
    clock_.Advance(50);
    Pump();
  }
  int a1 = 0, a2 = 0;
  for (auto& r : Of("a", WM_TIMER)) (r.wParam == 1 ? a1 : a2)++;
  EXPECT_EQ(a1, 4);
  EXPECT_EQ(a2, 1);
  EXPECT_EQ(Of("b", WM_TIMER).size(), 2u);
}

TEST_F(MessageLoopTest, DestroyingAWindowKillsItsTimers) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->SetTimer(1, 50);
  w->DestroyWindow();
  log_.clear();
  clock_.Advance(100);
  Pump();
  EXPECT_TRUE(log_.empty());
}

TEST_F(MessageLoopTest, ModalLoopsNestAndEndDialogEndsTheInnermostMatchingOne) {
  TestWnd* outer = Top("outer", CRect(0, 0, 10, 10));
  TestWnd* inner = Top("inner", CRect(0, 0, 10, 10));
  std::vector<std::string> events;
  INT_PTR innerResult = 0;
  outer->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A) {
      events.push_back("inner loop starts");
      inner->PostMessage(WM_TEST_B);
      innerResult = RunModalLoop(inner->m_hWnd);
      events.push_back("inner loop ended");
    }
    return false;
  };
  inner->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_B) {
      // Ending the outer dialog first must not end the inner loop.
      EndDialog(outer->m_hWnd, 1);
      inner->SetTimer(1, 10);
      clock_.Advance(10);
    }
    if (msg == WM_TIMER) {
      events.push_back("timer in inner loop");
      inner->KillTimer(1);
      EndDialog(inner->m_hWnd, 2);
    }
    return false;
  };
  outer->PostMessage(WM_TEST_A);
  INT_PTR outerResult = RunModalLoop(outer->m_hWnd);
  EXPECT_EQ(innerResult, 2);
  EXPECT_EQ(outerResult, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"inner loop starts", "timer in inner loop", "inner loop ended"}));
}

TEST_F(MessageLoopTest, EndDialogBeforeTheLoopStartsEndsItAtOnce) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  EndDialog(w->m_hWnd, 5);
  EXPECT_EQ(RunModalLoop(w->m_hWnd), 5);
}

TEST_F(MessageLoopTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  PostQuitMessage(3);
  EXPECT_EQ(RunModalLoop(w->m_hWnd), -1);
  EXPECT_EQ(RunMessageLoop(), 3);
}

// A request to end the program, made from inside two loops opened over a
// window's own: both end with -1, innermost first, one opened after it ends
// at once, and the window's own loop goes on until the window is closed.
// Without a window every loop ends.
TEST_F(MessageLoopTest, EndingTheLoopsOverAWindowEndsEveryBoxAboveItAndHoldsOffNewOnes) {
  struct Case {
    const char* what;
    bool overOuter;  // EndModalLoopsOver(outer), else (nullptr)
    INT_PTR outerResult;
  };
  const Case cases[] = {{"over the window", true, 7}, {"with no window", false, -1}};
  for (const Case& c : cases) {
    TestWnd* outer = Top("outer", CRect(0, 0, 10, 10));
    TestWnd* box = Top("box", CRect(0, 0, 10, 10));
    TestWnd* inner = Top("inner", CRect(0, 0, 10, 10));
    TestWnd* later = Top("later", CRect(0, 0, 10, 10));
    std::vector<std::string> events;
    INT_PTR boxResult = 0, innerResult = 0, laterResult = 0;
    outer->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_TEST_A) {
        box->PostMessage(WM_TEST_A);
        boxResult = RunModalLoop(box->m_hWnd);
        events.push_back("box ended");
        if (!c.overOuter) return false;  // the window's own loop has ended too
        // What the code after a box may do: open another.
        laterResult = RunModalLoop(later->m_hWnd);
        events.push_back("later ended");
        outer->PostMessage(WM_TEST_B);
      } else if (msg == WM_TEST_B) {
        // The close that the request posts: only now does the window end.
        events.push_back("outer closed");
        EndDialog(outer->m_hWnd, 7);
      }
      return false;
    };
    box->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_TEST_A) {
        inner->PostMessage(WM_TEST_A);
        innerResult = RunModalLoop(inner->m_hWnd);
        events.push_back("inner ended");
      }
      return false;
    };
    inner->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
      if (msg == WM_TEST_A) EndModalLoopsOver(c.overOuter ? outer->m_hWnd : nullptr);
      return false;
    };
    outer->PostMessage(WM_TEST_A);
    const INT_PTR outerResult = RunModalLoop(outer->m_hWnd);
    EXPECT_EQ(innerResult, -1) << c.what;
    EXPECT_EQ(boxResult, -1) << c.what;
    if (c.overOuter) {
      EXPECT_EQ(laterResult, -1) << c.what << ": held off";
      EXPECT_EQ(outerResult, 7) << c.what;
      EXPECT_EQ(events, (std::vector<std::string>{"inner ended", "box ended", "later ended", "outer closed"}))
          << c.what;
    } else {
      EXPECT_EQ(outerResult, -1) << c.what;
      EXPECT_EQ(events, (std::vector<std::string>{"inner ended", "box ended"})) << c.what;
    }
    // A loop opened once the window's own has ended runs as ever.
    TestWnd* after = Top("after", CRect(0, 0, 10, 10));
    EndDialog(after->m_hWnd, 3);
    EXPECT_EQ(RunModalLoop(after->m_hWnd), 3) << c.what;
    for (TestWnd* w : {outer, box, inner, later, after}) w->DestroyWindow();
    Pump();
  }
}

TEST_F(MessageLoopTest, DestroyingTheModalWindowEndsItsLoop) {
  TestWnd* w = Top("w", CRect(0, 0, 10, 10));
  w->hook = [&](UINT msg, WPARAM, LPARAM, LRESULT*) {
    if (msg == WM_TEST_A) w->DestroyWindow();
    return false;
  };
  w->PostMessage(WM_TEST_A);
  EXPECT_EQ(RunModalLoop(w->m_hWnd), -1);
}

TEST_F(MessageLoopTest, PreTranslateRunsFromTargetUpThroughParentsAndCanConsume) {
  TestWnd* top = Top("top", CRect(0, 0, 100, 100));
  TestWnd* mid = Child(top, "mid", CRect(0, 0, 50, 50));
  TestWnd* leaf = Child(mid, "leaf", CRect(0, 0, 10, 10));
  std::vector<std::string> order;
  leaf->preTranslate = [&](MSG*) {
    order.push_back("leaf");
    return FALSE;
  };
  mid->preTranslate = [&](MSG* m) {
    order.push_back("mid");
    return m->message == WM_TEST_B ? TRUE : FALSE;
  };
  top->preTranslate = [&](MSG*) {
    order.push_back("top");
    return FALSE;
  };
  Pump();  // the first paints
  order.clear();
  leaf->PostMessage(WM_TEST_A);
  leaf->PostMessage(WM_TEST_B);
  Pump();
  EXPECT_EQ(order, (std::vector<std::string>{"leaf", "mid", "top", "leaf", "mid"}));
  EXPECT_EQ(Of("leaf", WM_TEST_A).size(), 1u);
  EXPECT_TRUE(Of("leaf", WM_TEST_B).empty());  // consumed by mid
}

TEST_F(MessageLoopTest, PreTranslateAlsoRunsInsideNestedModalLoops) {
  TestWnd* dlg = Top("dlg", CRect(0, 0, 10, 10));
  int seen = 0;
  dlg->preTranslate = [&](MSG* m) {
    if (m->message == WM_TEST_A) {
      ++seen;
      EndDialog(dlg->m_hWnd, 0);
      return TRUE;
    }
    return FALSE;
  };
  dlg->PostMessage(WM_TEST_A);
  RunModalLoop(dlg->m_hWnd);
  EXPECT_EQ(seen, 1);
}

TEST_F(MessageLoopTest, ThreadTimersWithCallbacksRunWithoutAWindow) {
  static int calls = 0;
  calls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
  ASSERT_NE(id, 0u);
  clock_.Advance(30);
  Pump();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(KillTimer(nullptr, id));
}

}  // namespace
}  // namespace test
}  // namespace kiv
