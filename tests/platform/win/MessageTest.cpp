// Posted and sent messages through the main loop, WM_QUIT and WM_PAINT.

#include <gtest/gtest.h>

#include <thread>

#include "WindowTestSupport.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"

namespace {

using namespace win;
using wintest::Received;

// Fixture with two visible recorder windows of class "Panel", whose procedures append every
// message to log; each test starts with an empty log and no paint pending.
class MessageTest : public ::testing::Test {
protected:
    MessageTest()
    {
        wintest::RegisterRecorder(windows, "Panel", log);
        first = windows.CreateWindow("Panel", "", WS_VISIBLE, 0, 0, 10, 10, nullptr);
        second = windows.CreateWindow("Panel", "", WS_VISIBLE, 0, 0, 10, 10, nullptr);
        // Creating visible windows asks for their first paint; start clean.
        wintest::RunUntil(loop, [this] { return !windows.HasPendingPaint(first) && !windows.HasPendingPaint(second); });
        // Clearing after the first paints drops what creation and painting logged, so tests
        // compare only the messages they caused.
        log.clear();
    }

    // loop comes before windows because members are built in declaration order and windows is
    // constructed with loop.
    MainLoop loop;
    WindowSystem windows{loop};
    std::vector<Received> log;
    HWND first = nullptr, second = nullptr;
};

// Five posts mix both windows, several message numbers and a negative lParam; equality with posted
// shows each arrived once, in posting order, with its parameters unchanged.
TEST_F(MessageTest, PostedMessagesArriveInOrderThroughTheLoop)
{
    const std::vector<Received> posted{{first, WM_KXW_TRAY, 1, 2},  {second, WM_COMMAND, 3, 4},
                                       {first, WM_KXW_HIDE, 0, 0},  {first, WM_KXW_SHOW, 0, 0},
                                       {second, WM_KXW_GRAPH_EVENT, 5, -6}};
    for (const Received& message : posted)
        ASSERT_TRUE(windows.PostMessage(message.window, message.message, message.wParam, message.lParam));
    EXPECT_TRUE(log.empty()); // nothing happens before the loop runs
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= posted.size(); }));
    EXPECT_EQ(log, posted);
}

TEST_F(MessageTest, SendMessageCallsTheProcedureAtOnce)
{
    // No loop iteration runs here: the entry is already in the log when SendMessage returns.
    windows.SendMessage(first, WM_COMMAND, 7, 8);
    EXPECT_EQ(log, (std::vector<Received>{{first, WM_COMMAND, 7, 8}}));
}

TEST_F(MessageTest, MessagesPostedFromOtherThreadsWakeTheLoop)
{
    // The loop sleeps in Iterate(true) between messages, so these posts from another thread must
    // wake it; wParam 0..49 in log order shows they stay in order.
    std::thread poster([this] {
        for (WPARAM i = 0; i < 50; ++i)
            windows.PostMessage(first, WM_USER, i, 0);
    });
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= 50; }));
    poster.join();
    for (WPARAM i = 0; i < 50; ++i)
        EXPECT_EQ(log[i].wParam, i);
}

TEST_F(MessageTest, QuitEndsRunAfterTheMessagesPostedBeforeIt)
{
    // Run returns code 3 once message 1 is handled; message 2, posted after the quit, is not
    // delivered in this run.
    windows.PostMessage(first, WM_USER, 1, 0);
    windows.PostQuitMessage(3);
    windows.PostMessage(first, WM_USER, 2, 0);
    EXPECT_EQ(wintest::RunUntilQuit(loop, "WM_QUIT to end the loop"), 3);
    EXPECT_EQ(log, (std::vector<Received>{{first, WM_USER, 1, 0}}));
}

TEST_F(MessageTest, WmDestroyPostingQuitEndsTheLoop)
{
    windows.RegisterClass({"Manager", [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
                               if (message == WM_DESTROY)
                                   windows.PostQuitMessage(0);
                               return windows.DefWindowProc(window, message, wParam, lParam);
                           }});
    const HWND manager = windows.CreateWindow("Manager", "", 0, 0, 0, 1, 1, nullptr);
    // DefWindowProc destroys the window on WM_CLOSE, and its WM_DESTROY then posts quit 0, which
    // ends Run.
    windows.PostMessage(manager, WM_CLOSE, 0, 0);
    EXPECT_EQ(wintest::RunUntilQuit(loop, "WM_DESTROY to post the quit that ends the loop"), 0);
    EXPECT_FALSE(windows.IsWindow(manager));
}

TEST_F(MessageTest, AMessageForAWindowDestroyedMeanwhileIsDropped)
{
    windows.PostMessage(first, WM_USER, 1, 0);
    windows.PostMessage(second, WM_USER, 2, 0);
    // Both messages are queued before the destroy; the clear drops what destruction logged,
    // leaving only second's message to arrive.
    windows.DestroyWindow(first);
    log.clear();
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<Received>{{second, WM_USER, 2, 0}}));
}

TEST_F(MessageTest, InvalidateRectPaintsOnlyThatWindowOnce)
{
    // Two invalidations of one window merge into a single WM_PAINT with zero parameters.
    EXPECT_TRUE(windows.InvalidateRect(second));
    EXPECT_TRUE(windows.InvalidateRect(second));
    // A null window asks nobody to repaint.
    EXPECT_FALSE(windows.InvalidateRect(nullptr));
    EXPECT_FALSE(windows.HasPendingPaint(first));
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !windows.HasPendingPaint(second); }));
    // Nothing else is pending: one more blocking-free pass changes nothing.
    loop.Iterate(false);
    EXPECT_EQ(log, (std::vector<Received>{{second, WM_PAINT, 0, 0}}));
}

TEST_F(MessageTest, PaintWaitsForPostedMessages)
{
    // Although invalidated first, this window is painted only after second's posted message is
    // handled.
    windows.InvalidateRect(first);
    windows.PostMessage(second, WM_USER, 0, 0);
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return log.size() >= 2; }));
    EXPECT_EQ(log, (std::vector<Received>{{second, WM_USER, 0, 0}, {first, WM_PAINT, 0, 0}}));
}

TEST_F(MessageTest, AHiddenWindowIsPaintedWhenShown)
{
    // While hidden, the paint stays pending: three non-blocking passes deliver none, and showing
    // the window lets the one WM_PAINT through.
    windows.ShowWindow(first, SW_HIDE);
    windows.InvalidateRect(first);
    for (int i = 0; i < 3; ++i)
        loop.Iterate(false);
    EXPECT_TRUE(wintest::Only(log, WM_PAINT).empty());
    windows.ShowWindow(first, SW_SHOW);
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !windows.HasPendingPaint(first); }));
    EXPECT_EQ(wintest::Only(log, WM_PAINT), (std::vector<Received>{{first, WM_PAINT, 0, 0}}));
}

TEST(MessageQueueTest, QuitIsTakenOnlyAfterEarlierMessages)
{
    int wakes = 0;
    // The callback counts wakes: each of the four Post and PostQuit calls below wakes once.
    MessageQueue queue([&wakes] { ++wakes; });
    queue.Post({nullptr, WM_USER, 1, 0});
    queue.PostQuit(4);
    queue.PostQuit(5); // the later code wins, the place stays
    queue.Post({nullptr, WM_USER, 2, 0});
    EXPECT_EQ(wakes, 4);
    // The quit stays behind message 1: TakeQuit yields nothing until that message is taken, then
    // gives code 5 once, and message 2 follows.
    EXPECT_FALSE(queue.TakeQuit());
    EXPECT_EQ(queue.Take()->wParam, 1u);
    EXPECT_EQ(queue.TakeQuit(), 5);
    EXPECT_FALSE(queue.TakeQuit());
    EXPECT_EQ(queue.Take()->wParam, 2u);
    EXPECT_FALSE(queue.Take());
    EXPECT_FALSE(queue.HasWork());
}

} // namespace
