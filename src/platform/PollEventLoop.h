#pragma once
// The standalone event loop on poll(2), for the headless front end and the tests.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "platform/EventLoop.h"

namespace quillon {

class PollEventLoop final : public EventLoop {
  public:
    PollEventLoop();
    ~PollEventLoop() override;
    PollEventLoop(const PollEventLoop&) = delete;
    PollEventLoop& operator=(const PollEventLoop&) = delete;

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

    // Runs one round: due posted calls, ready descriptors and expired timers, waiting at most
    // maxWaitMs for something to happen (0: do not wait).
    void ProcessEvents(int maxWaitMs);

  private:
    struct Timer {
        std::uint64_t dueMs;
        std::uint32_t intervalMs;
        bool periodic;
        std::shared_ptr<Callback> call;
    };
    struct Watch {
        int fd;
        unsigned events;
        std::shared_ptr<IoCallback> call;
    };
    struct RunFrame {
        bool quit = false;
        int code = 0;
    };
    class WakingPoster;

    TimerId AddTimer(std::uint32_t intervalMs, bool periodic, Callback onTimer);
    static void Dispatch(const char* what, const std::function<void()>& handler);
    void RunPostedCalls();
    void RunDueTimers();
    int NextTimeoutMs(int maxWaitMs) const;
    bool CurrentRunQuitting() const { return !runs_.empty() && runs_.back()->quit; }

    std::deque<Callback> posted_;
    std::map<TimerId, Timer> timers_;
    std::map<WatchId, Watch> watches_;
    std::vector<RunFrame*> runs_;
    TimerId nextTimerId_ = 1;
    WatchId nextWatchId_ = 1;
    std::shared_ptr<WakingPoster> poster_;
};

// Milliseconds of the monotonic clock, 64-bit so timers never see a wrap.
std::uint64_t MonotonicMs();

}  // namespace quillon
