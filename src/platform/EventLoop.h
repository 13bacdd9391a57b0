#pragma once
// The program's single-threaded event loop: deferred calls, timers and file-descriptor readiness.
//
// Everything the program does runs on the loop's thread, one handler at a time. Two implementations
// exist: PollEventLoop (standalone, used by the headless front end and the tests) and an adapter
// onto Qt's loop for the GUI. Both honour the same rules:
//  - Post: the call runs after the current handler returns, in the order of posting.
//  - Timers carry ids; KillTimer(id) inside the timer's own callback stops it for good.
//  - Run() may be entered again from inside a handler (a modal dialog); the nested run keeps
//    dispatching everything, and Quit() ends only the innermost run.
//  - Only Poster() may be used from other threads.
#include <cstdint>
#include <functional>
#include <memory>

namespace quillon {

// Delivers calls from worker threads to a loop. It stays valid after the loop is gone; posts then
// return false and are dropped, so a worker never has to know whether its loop still exists.
class CrossThreadPoster {
  public:
    virtual ~CrossThreadPoster() = default;
    virtual bool Post(std::function<void()> call) = 0;
};

class EventLoop {
  public:
    using Callback = std::function<void()>;
    using TimerId = std::uint32_t;  // 0 is never a valid id
    using WatchId = std::uint32_t;  // 0 is never a valid id

    enum IoEvent : unsigned {
        kReadable = 1,
        kWritable = 2,
        kError = 4,  // reported, never requested: hang-up or error on the descriptor
    };
    using IoCallback = std::function<void(unsigned events)>;

    virtual ~EventLoop() = default;

    virtual void Post(Callback call) = 0;

    // A periodic timer fires every intervalMs until killed; a single-shot timer fires once and is
    // then gone (killing it afterwards is harmless).
    virtual TimerId SetTimer(std::uint32_t intervalMs, Callback onTimer) = 0;
    virtual TimerId SingleShot(std::uint32_t delayMs, Callback onTimer) = 0;
    virtual void KillTimer(TimerId id) = 0;

    // Reports readiness of fd for the requested events (a mask of kReadable/kWritable) until the
    // watch is removed. Level-triggered: a still-readable descriptor is reported again.
    virtual WatchId WatchFd(int fd, unsigned events, IoCallback onReady) = 0;
    virtual void SetWatchEvents(WatchId id, unsigned events) = 0;
    virtual void RemoveWatch(WatchId id) = 0;

    // Dispatches until Quit() is called for this run; returns the code given to Quit().
    virtual int Run() = 0;
    virtual void Quit(int code = 0) = 0;
    // Nesting depth of Run(): 0 when the loop is not running.
    virtual int RunDepth() const = 0;

    virtual std::shared_ptr<quillon::CrossThreadPoster> Poster() = 0;

    // Runs the loop until done() returns true or timeoutMs passes; true when done() held. Meant for
    // tests and for code that must wait for an event without blocking the others.
    bool RunUntil(const std::function<bool()>& done, std::uint32_t timeoutMs);
};

}  // namespace quillon
