#include "qt/QtEventLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "support/EventLoopContract.h"

namespace quillon::test {
namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, EventLoopContract, QtEventLoop);

// A Qt dialog's exec() runs a QEventLoop of its own, not ours: the program's events must flow
// through it all the same.
TEST(QtEventLoop, QtModalLoopKeepsTheProgramsEventsFlowing) {
    QtEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int ticks = 0;
    bool posted = false, readable = false, modalDone = false;
    EventLoop::TimerId ticker = loop.SetTimer(1, [&] { ++ticks; });
    EventLoop::WatchId watch = loop.WatchFd(fds[0], EventLoop::kReadable, [&](unsigned events) {
        char c;
        readable = (events & EventLoop::kReadable) && read(fds[0], &c, 1) == 1;
    });
    loop.Post([&] {
        QEventLoop modal;
        QTimer::singleShot(40, &modal, &QEventLoop::quit);
        loop.Post([&] { posted = true; });
        loop.SingleShot(5, [&] { ASSERT_EQ(write(fds[1], "x", 1), 1); });
        int ticksBefore = ticks;
        modal.exec();
        EXPECT_TRUE(posted) << "posted calls stalled in a Qt modal loop";
        EXPECT_TRUE(readable) << "descriptors stalled in a Qt modal loop";
        EXPECT_GT(ticks, ticksBefore) << "timers stalled in a Qt modal loop";
        modalDone = true;
    });
    EXPECT_TRUE(loop.RunUntil([&] { return modalDone; }, 3000));
    loop.KillTimer(ticker);
    loop.RemoveWatch(watch);
    close(fds[0]);
    close(fds[1]);
}

// The GUI's main loop is QApplication::exec(), not Run(): everything must be dispatched there too.
TEST(QtEventLoop, WorksUnderQtsOwnLoopWithoutRun) {
    QtEventLoop loop;
    std::vector<std::string> order;
    QEventLoop qtMain;
    loop.Post([&] { order.push_back("posted"); });
    loop.Poster()->Post([&] { order.push_back("from poster"); });
    loop.SingleShot(10, [&] {
        order.push_back("timer");
        qtMain.quit();
    });
    QTimer::singleShot(3000, &qtMain, &QEventLoop::quit);
    qtMain.exec();
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "from poster", "timer"}));
    EXPECT_EQ(loop.RunDepth(), 0);
}

TEST(QtEventLoop, SelfRepostingCallDoesNotStarveQtEvents) {
    QtEventLoop loop;
    int reposts = 0;
    std::function<void()> again = [&] {
        ++reposts;
        loop.Post(again);
    };
    loop.Post(again);
    bool qtTimerFired = false;
    QTimer::singleShot(5, [&] { qtTimerFired = true; });
    EXPECT_TRUE(loop.RunUntil([&] { return qtTimerFired; }, 3000));
    EXPECT_GT(reposts, 1);
}

// Quit() ends our innermost Run(); a Qt modal loop opened inside it is left alone, and Run()
// returns once the dialog has closed.
TEST(QtEventLoop, QuitDuringAQtModalLoopLeavesTheDialogOpen) {
    QtEventLoop loop;
    bool dialogClosed = false;
    bool dialogClosedFirst = false;
    loop.Post([&] {
        QEventLoop modal;
        loop.SingleShot(5, [&] { loop.Quit(3); });
        QTimer::singleShot(40, &modal, &QEventLoop::quit);
        modal.exec();
        dialogClosed = true;
    });
    loop.SingleShot(3000, [&] { loop.Quit(-1); });
    int code = loop.Run();
    dialogClosedFirst = dialogClosed;
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(dialogClosedFirst);
}

}  // namespace
}  // namespace quillon::test
