/*
 * Defines a gtest typed, parameterized suite that drives a loop only through its EventLoop
 * interface. It covers posting and quitting, single-shot and periodic timers, descriptor watches,
 * nested runs, posting from other threads and reporting of exceptions thrown by handlers. Each
 * case builds its own loop of type TypeParam and drives it with Run or RunUntil.
 * RunUntil(predicate, ms) returns true once the predicate holds and false when the time runs out,
 * so an always-false predicate just runs the loop for that long. Several cases use a pipe to make
 * a descriptor readable or writable on demand.
 */
#pragma once
// The behaviour every EventLoop must show, as a typed test suite: each implementation's test
// program instantiates it for its loop type, so the standalone loop and the GUI's one are held to
// the same cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/ExceptionReporter.h"

namespace quillon::test {

// Empty fixture: each case constructs its own loop, so no state carries over between cases.
template <typename Loop>
class EventLoopContract : public ::testing::Test {};

// Every case defined with TYPED_TEST_P below must also be named in REGISTER_TYPED_TEST_SUITE_P at
// the end.
TYPED_TEST_SUITE_P(EventLoopContract);

TYPED_TEST_P(EventLoopContract, PostedCallsRunAfterTheCurrentHandlerInOrder) {
    TypeParam loop;
    std::vector<std::string> order;
    loop.Post([&] {
        order.push_back("a");
        // c is queued behind b and the third call, so it runs after both rather than inside a.
        // This gives a, a-end, b, then c.
        loop.Post([&] { order.push_back("c"); });
        order.push_back("a-end");
    });
    loop.Post([&] { order.push_back("b"); });
    loop.Post([&] {
        // d is posted only when the third call runs, so it lands behind c. Its Quit is what makes
        // Run return.
        loop.Post([&] {
            order.push_back("d");
            loop.Quit();
        });
    });
    loop.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "a-end", "b", "c", "d"}));
}

TYPED_TEST_P(EventLoopContract, QuitReturnsItsCode) {
    TypeParam loop;
    loop.Post([&] { loop.Quit(7); });
    EXPECT_EQ(loop.Run(), 7);
    // Once the only Run has returned, no run is active any more.
    EXPECT_EQ(loop.RunDepth(), 0);
}

TYPED_TEST_P(EventLoopContract, CallsPostedBehindAQuitWaitForTheNextRun) {
    TypeParam loop;
    bool later = false;
    loop.Post([&] { loop.Quit(1); });
    loop.Post([&] { later = true; });
    EXPECT_EQ(loop.Run(), 1);
    // Quit must stop the run before the next queued call, even though that call was already
    // waiting.
    EXPECT_FALSE(later) << "the run went on after Quit()";
    // The call left behind by Quit stays queued and runs in the next run.
    EXPECT_TRUE(loop.RunUntil([&] { return later; }, 1000));
}

TYPED_TEST_P(EventLoopContract, SingleShotFiresOnceAndPeriodicRepeats) {
    TypeParam loop;
    int single = 0, periodic = 0;
    // Both timers start at once: the 5 ms one must fire exactly once, and the 2 ms one must keep
    // firing until it is killed.
    loop.SingleShot(5, [&] { ++single; });
    EventLoop::TimerId repeating = loop.SetTimer(2, [&] { ++periodic; });
    ASSERT_TRUE(loop.RunUntil([&] { return periodic >= 5; }, 5000));
    loop.KillTimer(repeating);
    int seen = periodic;
    // An always-false predicate runs the loop for the full 30 ms, so the call must report the
    // timeout.
    ASSERT_FALSE(loop.RunUntil([] { return false; }, 30));
    EXPECT_EQ(single, 1);
    EXPECT_EQ(periodic, seen) << "a killed timer fired again";
}

TYPED_TEST_P(EventLoopContract, TimerKilledInsideItsOwnCallbackNeverFiresAgain) {
    TypeParam loop;
    int fired = 0;
    EventLoop::TimerId id = 0;
    // id is assigned before the callback can run, because callbacks only run inside the loop.
    id = loop.SetTimer(1, [&] {
        ++fired;
        loop.KillTimer(id);
    });
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 40));
    EXPECT_EQ(fired, 1);
}

TYPED_TEST_P(EventLoopContract, TimerKilledByAnEarlierCallbackOfTheSameRoundDoesNotFire) {
    TypeParam loop;
    bool secondFired = false;
    EventLoop::TimerId second = 0;
    // Assumes timers that are due together fire in the order they were set, so the first kills the
    // second after the loop has already found it due.
    loop.SingleShot(1, [&] { loop.KillTimer(second); });
    second = loop.SingleShot(1, [&] { secondFired = true; });
    usleep(5000);  // both are due when the loop next looks
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 20));
    EXPECT_FALSE(secondFired);
}

TYPED_TEST_P(EventLoopContract, ReadinessIsReportedUntilTheWatchIsRemoved) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    // The first write comes from the 1 ms timer and the second from the 10 ms one, so the watch
    // must report twice and keep working between reads.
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
    // "ef" sits unread in the pipe, yet the removed watch must not call back.
    EXPECT_FALSE(loop.RunUntil([] { return false; }, 20));
    EXPECT_EQ(received, "abcd");
    close(fds[0]);
    close(fds[1]);
}

TYPED_TEST_P(EventLoopContract, UnreadDataIsReportedAgain) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reports = 0;
    EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned events) {
        // Readiness is level-triggered here: a byte left in the pipe must be reported on every
        // round, at least three times.
        if (events & EventLoop::kReadable) ++reports;  // deliberately leaves the byte unread
    });
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_TRUE(loop.RunUntil([&] { return reports >= 3; }, 2000));
    loop.RemoveWatch(watch);
    close(fds[0]);
    close(fds[1]);
}

TYPED_TEST_P(EventLoopContract, WritabilityCanBeSwitchedOnAndOff) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int writable = 0;
    EventLoop::WatchId watch = 0;
    // An empty pipe's write end is always writable, so only the event mask decides whether it is
    // reported.
    watch = loop.WatchFd(fds[1], 0, [&](unsigned events) {
        if (events & EventLoop::kWritable) ++writable;
        // The callback turns its own interest off, so enabling kWritable once yields exactly one
        // report.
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

// Closing the write end makes the read end hang up, and the loop must include kError in the events
// it reports.
TYPED_TEST_P(EventLoopContract, HangUpIsReportedAsError) {
    TypeParam loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    unsigned seen = 0;
    EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned events) {
        seen = events;
        // The watch removes itself inside its own callback, so the hangup is not reported again on
        // later rounds.
        loop.RemoveWatch(watch);
    });
    close(fds[1]);
    ASSERT_TRUE(loop.RunUntil([&] { return seen != 0; }, 1000));
    EXPECT_TRUE(seen & EventLoop::kError);
    close(fds[0]);
}

// The nested run goes as follows: the first post opens a nested Run. Inside it, the second post
// runs ("queued before dialog"), the ticker keeps counting, and the 5 ms write is read. At 20 ms
// Quit(1) ends only the nested Run, which returns 1. The handler then posts Quit(2) for the outer
// Run.
TYPED_TEST_P(EventLoopContract, NestedRunKeepsDispatchingAndQuitEndsOnlyTheInnermost) {
    TypeParam loop;
    std::vector<std::string> order;
    int ticks = 0;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    bool readDuringDialog = false;
    EventLoop::TimerId ticker = loop.SetTimer(1, [&] { ++ticks; });
    loop.Post([&] {
        order.push_back("dialog opens");
        EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned) {
            char c;
            readDuringDialog = read(fds[0], &c, 1) == 1;
        });
        loop.SingleShot(5, [&] { ASSERT_EQ(write(fds[1], "x", 1), 1); });
        loop.SingleShot(20, [&] {
            order.push_back("dialog closes");
            loop.Quit(1);
        });
        int ticksBefore = ticks;
        EXPECT_EQ(loop.Run(), 1);  // the modal dialog's own loop
        EXPECT_GT(ticks, ticksBefore) << "timers stalled during the nested run";
        EXPECT_TRUE(readDuringDialog) << "descriptors stalled during the nested run";
        // The outer Run is still active, so the depth is 1 after the inner one returns.
        EXPECT_EQ(loop.RunDepth(), 1);
        loop.RemoveWatch(watch);
        order.push_back("back in handler");
        loop.Post([&] { loop.Quit(2); });
    });
    loop.Post([&] { order.push_back("queued before dialog"); });
    EXPECT_EQ(loop.Run(), 2);
    loop.KillTimer(ticker);
    EXPECT_EQ(order, (std::vector<std::string>{"dialog opens", "queued before dialog",
                                               "dialog closes", "back in handler"}));
    close(fds[0]);
    close(fds[1]);
}

TYPED_TEST_P(EventLoopContract, PostsFromOtherThreadsWakeTheLoop) {
    TypeParam loop;
    // The poster is a shared_ptr<CrossThreadPoster>, so worker threads can hold it by value.
    auto poster = loop.Poster();
    std::vector<int> got;
    std::thread worker([poster, &got] {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(poster->Post([&got, i] { got.push_back(i); }));
    });
    std::thread last([poster, &got] {
        // The short delay lets some of the worker's calls be queued before -1, though this is not
        // guaranteed.
        usleep(2000);
        poster->Post([&got] { got.push_back(-1); });
    });
    worker.join();
    last.join();
    // All 101 calls (100 from the worker plus -1) are queued before the loop runs and must all
    // arrive.
    EXPECT_TRUE(loop.RunUntil([&] { return got.size() == 101; }, 2000));
    // One thread's calls keep their order.
    std::vector<int> fromWorker;
    for (int value : got)
        if (value >= 0) fromWorker.push_back(value);
    ASSERT_EQ(fromWorker.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(fromWorker[i], i);
}

TYPED_TEST_P(EventLoopContract, PosterOutlivingItsLoopDropsCalls) {
    std::shared_ptr<CrossThreadPoster> poster;
    bool queuedRan = false;
    {
        TypeParam loop;
        poster = loop.Poster();
        // The call is accepted while the loop lives, but no run ever happens.
        EXPECT_TRUE(poster->Post([&] { queuedRan = true; }));
    }
    bool ran = false;
    // Once its loop is gone, Post must refuse the call and return false.
    EXPECT_FALSE(poster->Post([&] { ran = true; }));
    // A new loop on the same thread must not receive what was meant for the old one.
    TypeParam next;
    EXPECT_FALSE(next.RunUntil([] { return false; }, 10));
    EXPECT_FALSE(ran);
    // A call queued but never run must be dropped with its loop, not run when the loop is
    // destroyed or by a later loop.
    EXPECT_FALSE(queuedRan);
}

TYPED_TEST_P(EventLoopContract, ExceptionsEscapingHandlersAreReportedAndTheLoopGoesOn) {
    TypeParam loop;
    std::vector<std::string> reports;
    // The reporter is set globally and gets a label for where the exception escaped, plus the
    // exception itself.
    SetExceptionReporter([&](const std::string& where, std::exception_ptr error) {
        reports.push_back(where + ": " + ExceptionText(error));
    });
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EventLoop::WatchId watch = 0;
    watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned) {
        // Removing the watch before throwing keeps the unread byte from being reported, and the
        // exception thrown, on every round.
        loop.RemoveWatch(watch);
        throw std::runtime_error("descriptor");
    });
    loop.Post([] { throw std::runtime_error("posted"); });
    // The timer writes the byte and then throws, so the descriptor's report comes after the
    // timer's. This gives the order posted, timer, descriptor.
    loop.SingleShot(1, [&] {
        ASSERT_EQ(write(fds[1], "x", 1), 1);
        throw std::runtime_error("timer");
    });
    bool after = false;
    loop.SingleShot(30, [&] { after = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return after; }, 2000));
    // Resetting the reporter keeps later tests from calling into this test's destroyed vector.
    SetExceptionReporter(nullptr);
    EXPECT_EQ(reports, (std::vector<std::string>{"posted call: posted", "timer: timer",
                                                 "descriptor event: descriptor"}));
    close(fds[0]);
    close(fds[1]);
}

// Every case must be listed here to be instantiated for each loop type.
REGISTER_TYPED_TEST_SUITE_P(EventLoopContract, PostedCallsRunAfterTheCurrentHandlerInOrder,
                            QuitReturnsItsCode, CallsPostedBehindAQuitWaitForTheNextRun,
                            SingleShotFiresOnceAndPeriodicRepeats,
                            TimerKilledInsideItsOwnCallbackNeverFiresAgain,
                            TimerKilledByAnEarlierCallbackOfTheSameRoundDoesNotFire,
                            ReadinessIsReportedUntilTheWatchIsRemoved, UnreadDataIsReportedAgain,
                            WritabilityCanBeSwitchedOnAndOff, HangUpIsReportedAsError,
                            NestedRunKeepsDispatchingAndQuitEndsOnlyTheInnermost,
                            PostsFromOtherThreadsWakeTheLoop, PosterOutlivingItsLoopDropsCalls,
                            ExceptionsEscapingHandlersAreReportedAndTheLoopGoesOn);

}  // namespace quillon::test
