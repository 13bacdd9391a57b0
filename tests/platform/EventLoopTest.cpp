#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/ExceptionReporter.h"
#include "platform/PollEventLoop.h"
#include "platform/Tick.h"

namespace quillon::test {
namespace {

TEST(EventLoop, PostedCallsRunAfterTheCurrentHandlerInOrder) {
    PollEventLoop loop;
    std::vector<std::string> order;
    loop.Post([&] {
        order.push_back("a");
        loop.Post([&] { order.push_back("c"); });
        order.push_back("a-end");
    });
    loop.Post([&] { order.push_back("b"); });
    loop.Post([&] {
        loop.Post([&] {
            order.push_back("d");
            loop.Quit();
        });
    });
    loop.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a-end", "b", "c", "d"}));
}

TEST(EventLoop, QuitReturnsItsCode) {
    PollEventLoop loop;
    loop.Post([&] { loop.Quit(7); });
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(loop.RunDepth(), 0);
}

TEST(EventLoop, SingleShotFiresOnceAndPeriodicRepeats) {
    PollEventLoop loop;
    int single = 0, periodic = 0;
    loop.SingleShot(5, [&] { ++single; });
    EventLoop::TimerId repeating = loop.SetTimer(2, [&] { ++periodic; });
    ASSERT_TRUE(loop.RunUntil([&] { return periodic >= 5; }, 5000));
    loop.KillTimer(repeating);
    int seen = periodic;
    ASSERT_FALSE(loop.RunUntil([] { return false; }, 30));
    EXPECT_EQ(single, 1);
    EXPECT_EQ(periodic, seen) << "a killed timer fired again";
}

TEST(EventLoop, TimerKilledInsideItsOwnCallbackNeverFiresAgain) {
    PollEventLoop loop;
    int fired = 0;
    EventLoop::TimerId id = 0;
    id = loop.SetTimer(1, [&] {
        ++fired;
        loop.KillTimer(id);
    });
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 40));
    EXPECT_EQ(fired, 1);
}

TEST(EventLoop, TimerKilledByAnEarlierCallbackOfTheSameRoundDoesNotFire) {
    PollEventLoop loop;
    bool secondFired = false;
    EventLoop::TimerId second = 0;
    loop.SingleShot(1, [&] { loop.KillTimer(second); });
    second = loop.SingleShot(1, [&] { secondFired = true; });
    usleep(5000);  // both are due when the loop next looks
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 20));
    EXPECT_FALSE(secondFired);
}

TEST(EventLoop, ReadinessIsReportedUntilTheWatchIsRemoved) {
    PollEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned events) {
        ASSERT_TRUE(events & EventLoop::kReadable);
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
    });
    loop.SingleShot(1, [&] { ASSERT_EQ(write(fds[1], "ab", 2), 2); });
    loop.SingleShot(10, [&] { ASSERT_EQ(write(fds[1], "cd", 2), 2); });
    ASSERT_TRUE(loop.RunUntil([&] { return received == "abcd"; }, 5000));

    loop.RemoveWatch(watch);
    ASSERT_EQ(write(fds[1], "ef", 2), 2);
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 20));
    EXPECT_EQ(received, "abcd");
    close(fds[0]);
    close(fds[1]);
}

TEST(EventLoop, WritabilityCanBeSwitchedOnAndOff) {
    PollEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int writable = 0;
    EventLoop::WatchId watch = 0;
    watch = loop.WatchFd(fds[1], 0, [&](unsigned events) {
        if (events & EventLoop::kWritable) ++writable;
        loop.SetWatchEvents(watch, 0);
    });
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 10));
    EXPECT_EQ(writable, 0) << "a watch asking for nothing was reported";
    loop.SetWatchEvents(watch, EventLoop::kWritable);
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 10));
    EXPECT_EQ(writable, 1);
    loop.RemoveWatch(watch);
    close(fds[0]);
    close(fds[1]);
}

TEST(EventLoop, HangUpIsReportedAsError) {
    PollEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned seen = 0;
    EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned events) {
        seen = events;
        loop.RemoveWatch(watch);
    });
    close(fds[1]);
    ASSERT_TRUE(loop.RunUntil([&] { return seen != 0; }, 1000));
    EXPECT_TRUE(seen & EventLoop::kError);
    close(fds[0]);
}

TEST(EventLoop, NestedRunKeepsDispatchingAndQuitEndsOnlyTheInnermost) {
    PollEventLoop loop;
    std::vector<std::string> order;
    int ticks = 0;
    EventLoop::TimerId ticker = loop.SetTimer(1, [&] { ++ticks; });
    loop.Post([&] {
        order.push_back("dialog opens");
        loop.SingleShot(20, [&] {
            order.push_back("dialog closes");
            loop.Quit(1);
        });
        int ticksBefore = ticks;
        EXPECT_EQ(loop.Run(), 1);  // the modal dialog's own loop
        EXPECT_GT(ticks, ticksBefore) << "timers stalled during the nested run";
        EXPECT_EQ(loop.RunDepth(), 1);
        order.push_back("back in handler");
        loop.Post([&] { loop.Quit(2); });
    });
    loop.Post([&] { order.push_back("queued before dialog"); });
    EXPECT_EQ(loop.Run(), 2);
    loop.KillTimer(ticker);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog opens", "queued before dialog",
                                               "dialog closes", "back in handler"}));
}

TEST(EventLoop, PostsFromOtherThreadsWakeTheLoop) {
    PollEventLoop loop;
    auto poster = loop.Poster();
    std::vector<int> got;
    std::thread worker([poster] {
        for (int i = 0; i < 100; ++i) poster->Post([] {});
    });
    std::thread last([poster, &got] {
        usleep(2000);
        poster->Post([&got] { got.push_back(1); });
    });
    worker.join();
    last.join();
    EXPECT_TRUE(loop.RunUntil([&] { return !got.empty(); }, 2000));
}

TEST(EventLoop, PosterOutlivingItsLoopDropsCalls) {
    std::shared_ptr<CrossThreadPoster> poster;
    {
        PollEventLoop loop;
        poster = loop.Poster();
        EXPECT_TRUE(poster->Post([] {}));
    }
    bool ran = false;
    EXPECT_FALSE(poster->Post([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(EventLoop, ExceptionsEscapingHandlersAreReportedAndTheLoopGoesOn) {
    PollEventLoop loop;
    std::vector<std::string> reports;
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        reports.push_back(where + ": " + ExceptionText(error));
    });
    loop.Post([] { throw std::runtime_error("posted"); });
    loop.SingleShot(1, [] { throw std::runtime_error("timer"); });
    bool after = false;
    loop.SingleShot(20, [&] { after = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return after; }, 2000));
    SetExceptionReporter(nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"posted call: posted", "timer: timer"}));
}

TEST(TickDiff, PlainAndWrappedCounters) {
    struct Case {
        std::uint32_t start, current, expected;
    } cases[] = {
        {100, 250, 150},
        {0, 0, 0},
        {4294967295u, 4294967295u, 0},
        // Wrapped: current + (4294967295 - start), one short of the modular difference.
        {4294967290u, 10, 15},
        {4294967295u, 0, 0},
        {1, 0, 4294967294u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TickDiff(c.start, c.current), c.expected) << c.start << " -> " << c.current;
}

TEST(TickDiff, CounterAdvancesWithTime) {
    std::uint32_t start = GetTickCount();
    usleep(20000);
    std::uint32_t diff = TickDiff(start, GetTickCount());
    EXPECT_GE(diff, 19u);
    EXPECT_LT(diff, 5000u);
}

}  // namespace
}  // namespace quillon::test
