#pragma once
// The program's event loop on top of Qt's, so the controller, the engine and their timers run
// inside the GUI unchanged. Behaves like PollEventLoop (see EventLoop.h for the rules); a
// QCoreApplication (or QApplication) must exist in the thread that creates the loop, and only that
// thread may use it, apart from Poster().
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"

class QObject;
class QSocketNotifier;

namespace quillon {

class QtEventLoop final : public EventLoop {
  public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    void Post(Callback call) override;
    TimerId SetTimer(std::uint32_t intervalMs, Callback onTimer) override;
    TimerId SingleShot(std::uint32_t delayMs, Callback onTimer) override;
    void KillTimer(TimerId id) override;
    WatchId WatchFd(int fd, unsigned events, IoCallback onReady) override;
    void SetWatchEvents(WatchId id, unsigned events) override;
    void RemoveWatch(WatchId id) override;
    int Run() override;
    void Quit(int code = 0) override;
    int RunDepth() const override { return static_cast<int>(runs_.size()); }
    std::shared_ptr<quillon::CrossThreadPoster> Poster() override;

  private:
    class Dispatcher;
    class QueuedPoster;
    struct Timer {
        int qtId;
        bool periodic;
        std::shared_ptr<Callback> call;
    };
    struct Watch {
        int fd;
        unsigned events;
        std::shared_ptr<IoCallback> call;
        QSocketNotifier* reader;
        QSocketNotifier* writer;
    };
    struct RunFrame;

    TimerId AddTimer(std::uint32_t intervalMs, bool periodic, Callback onTimer);
    void OnQtTimer(int qtId);
    void OnNotifier(WatchId id);
    void RunPostedCalls();
    void SchedulePostedCalls();
    static void ApplyWatchEvents(const Watch& watch);
    static void DropNotifier(QSocketNotifier* notifier);
    bool CurrentRunQuitting() const;

    std::unique_ptr<Dispatcher> dispatcher_;
    std::deque<Callback> posted_;
    bool flushPending_ = false;
    std::map<TimerId, Timer> timers_;
    std::map<int, TimerId> timersByQtId_;
    std::map<WatchId, Watch> watches_;
    std::vector<RunFrame*> runs_;
    TimerId nextTimerId_ = 1;
    WatchId nextWatchId_ = 1;
    std::shared_ptr<QueuedPoster> poster_;
};

}  // namespace quillon
