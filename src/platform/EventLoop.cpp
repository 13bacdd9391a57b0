/*
 * Runs a nested event loop until a condition holds or a time limit passes.
 */
#include "platform/EventLoop.h"

namespace quillon {

bool EventLoop::RunUntil(const std::function<bool()>& done, std::uint32_t timeoutMs) {
    if (done()) return true;
    bool timedOut = false;
    // done() is polled every 5 ms; both timers capture locals by reference, so they are killed
    // before returning.
    TimerId check = SetTimer(5, [&] {
        if (done()) Quit();
    });
    TimerId limit = SingleShot(timeoutMs, [&] {
        timedOut = true;
        Quit();
    });
    Run();
    KillTimer(check);
    KillTimer(limit);
    return !timedOut || done();
}

}  // namespace quillon
