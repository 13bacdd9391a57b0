/*
 * A single-threaded event loop over poll(2) that serves posted calls, descriptor watches and
 * monotonic timers in rounds. Each ProcessEvents round first runs the posted calls already queued.
 * It then polls the WakingPoster's eventfd together with every watched descriptor, waiting no
 * longer than the next timer is due. Calls queued by other threads move onto the posted list,
 * descriptor events are dispatched, and due timers fire last. Run calls can nest, each with its
 * own RunFrame; Quit marks only the innermost frame, and every step checks it to end the round
 * early.
 */
#include "platform/PollEventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/ExceptionReporter.h"

namespace quillon {

std::uint64_t MonotonicMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Calls from other threads are queued here and the loop is woken through an eventfd.
class PollEventLoop::WakingPoster final : public quillon::CrossThreadPoster {
  public:
    // If eventfd fails, wakeFd_ is -1 and Post refuses every call by returning false.
    WakingPoster() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakingPoster() override { CloseWake(); }

    bool Post(std::function<void()> call) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakeFd_ < 0) return false;
        pending_.push_back(std::move(call));
        std::uint64_t one = 1;
        // A full counter still leaves the descriptor readable, which is all the loop needs.
        (void)!write(wakeFd_, &one, sizeof one);
        return true;
    }

    int wakeFd() const { return wakeFd_; }

    // Drains the counter and swaps the queue under the same lock as Post, so any call posted
    // afterwards writes the descriptor again and wakes the next round.
    std::vector<std::function<void()>> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::uint64_t count;
        if (wakeFd_ >= 0) (void)!read(wakeFd_, &count, sizeof count);
        std::vector<std::function<void()>> calls;
        calls.swap(pending_);
        return calls;
    }

    // Called by the loop's destructor. Other threads may still hold this shared poster, and their
    // later Post calls return false instead of queuing.
    void CloseWake() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakeFd_ >= 0) close(wakeFd_);
        wakeFd_ = -1;
        pending_.clear();
    }

  private:
    std::mutex mutex_;
    int wakeFd_;
    std::vector<std::function<void()>> pending_;
};

PollEventLoop::PollEventLoop() : poster_(std::make_shared<WakingPoster>()) {}

PollEventLoop::~PollEventLoop() {
    poster_->CloseWake();
}

std::shared_ptr<quillon::CrossThreadPoster> PollEventLoop::Poster() {
    return poster_;
}

// posted_ has no lock, so this serves the loop's own thread; other threads use Poster().
void PollEventLoop::Post(Callback call) {
    posted_.push_back(std::move(call));
}

EventLoop::TimerId PollEventLoop::AddTimer(std::uint32_t intervalMs, bool periodic,
                                           Callback onTimer) {
    TimerId id = nextTimerId_++;
    // Ids wrap past the maximum to 1, so 0 is never handed out.
    if (nextTimerId_ == 0) nextTimerId_ = 1;
    // The callback is held in a shared_ptr so RunDueTimers can keep it alive after the entry is
    // erased or the callback kills its own timer.
    timers_[id] = Timer{MonotonicMs() + intervalMs, intervalMs, periodic,
                        std::make_shared<Callback>(std::move(onTimer))};
    return id;
}

EventLoop::TimerId PollEventLoop::SetTimer(std::uint32_t intervalMs, Callback onTimer) {
    return AddTimer(intervalMs, true, std::move(onTimer));
}

EventLoop::TimerId PollEventLoop::SingleShot(std::uint32_t delayMs, Callback onTimer) {
    return AddTimer(delayMs, false, std::move(onTimer));
}

void PollEventLoop::KillTimer(TimerId id) {
    timers_.erase(id);
}

EventLoop::WatchId PollEventLoop::WatchFd(int fd, unsigned events, IoCallback onReady) {
    WatchId id = nextWatchId_++;
    if (nextWatchId_ == 0) nextWatchId_ = 1;
    watches_[id] = Watch{fd, events, std::make_shared<IoCallback>(std::move(onReady))};
    return id;
}

void PollEventLoop::SetWatchEvents(WatchId id, unsigned events) {
    auto it = watches_.find(id);
    if (it != watches_.end()) it->second.events = events;
}

void PollEventLoop::RemoveWatch(WatchId id) {
    watches_.erase(id);
}

int PollEventLoop::Run() {
    RunFrame frame;
    runs_.push_back(&frame);
    while (!frame.quit) ProcessEvents(-1);
    runs_.pop_back();
    return frame.code;
}

void PollEventLoop::Quit(int code) {
    // With no Run active, Quit does nothing.
    if (runs_.empty()) return;
    runs_.back()->quit = true;
    runs_.back()->code = code;
}

// One failing handler must not take the program down: what escapes it is reported, and the loop
// goes on with the next event.
void PollEventLoop::Dispatch(const char* what, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportException(what, std::current_exception());
    }
}

void PollEventLoop::RunPostedCalls() {
    // Calls posted by these calls wait for the next round, so a call that re-posts itself cannot
    // starve descriptors and timers.
    size_t count = posted_.size();
    for (size_t i = 0; i < count && !posted_.empty(); ++i) {
        Callback call = std::move(posted_.front());
        posted_.pop_front();
        Dispatch("posted call", call);
        if (CurrentRunQuitting()) return;
    }
}

void PollEventLoop::RunDueTimers() {
    std::uint64_t now = MonotonicMs();
    std::vector<std::pair<std::uint64_t, TimerId>> due;
    for (const auto& [id, timer] : timers_)
        if (timer.dueMs <= now) due.emplace_back(timer.dueMs, id);
    // Due timers are collected first and sorted by due time, then by id, so callbacks that add or
    // kill timers do not disturb iteration over the map.
    std::sort(due.begin(), due.end());
    for (const auto& [dueMs, id] : due) {
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;  // killed by an earlier callback of this round
        std::shared_ptr<Callback> call = it->second.call;
        if (it->second.periodic) {
            // A loop that fell behind fires once, not once per missed interval.
            std::uint64_t interval = std::max<std::uint32_t>(it->second.intervalMs, 1);
            // With interval 100, due 1000 and now 1350, the next due time becomes 1351 rather than
            // 1100. An interval of 0 counts as 1.
            it->second.dueMs = std::max(it->second.dueMs + interval, now + 1);
        } else {
            // A single shot is erased before it runs, so it cannot fire twice.
            timers_.erase(it);
        }
        Dispatch("timer", *call);
        if (CurrentRunQuitting()) return;
    }
}

int PollEventLoop::NextTimeoutMs(int maxWaitMs) const {
    // Posted calls are waiting, so poll must return at once.
    if (!posted_.empty()) return 0;
    int timeout = maxWaitMs;
    if (!timers_.empty()) {
        std::uint64_t now = MonotonicMs();
        std::uint64_t earliest = UINT64_MAX;
        for (const auto& entry : timers_) earliest = std::min(earliest, entry.second.dueMs);
        std::uint64_t wait = earliest > now ? earliest - now : 0;
        if (wait > INT32_MAX) wait = INT32_MAX;
        // A negative maxWaitMs means no limit, so the earliest timer alone decides. With no
        // timers, the timeout stays negative and poll blocks.
        if (timeout < 0 || static_cast<int>(wait) < timeout) timeout = static_cast<int>(wait);
    }
    return timeout;
}

void PollEventLoop::ProcessEvents(int maxWaitMs) {
    RunPostedCalls();
    if (CurrentRunQuitting()) return;

    std::vector<pollfd> fds;
    std::vector<WatchId> ids;
    fds.reserve(watches_.size() + 1);
    // The wake descriptor is always entry 0, so ids[i - 1] belongs to fds[i].
    fds.push_back(pollfd{poster_->wakeFd(), POLLIN, 0});
    for (const auto& [id, watch] : watches_) {
        short wanted = 0;
        if (watch.events & kReadable) wanted |= POLLIN;
        if (watch.events & kWritable) wanted |= POLLOUT;
        // Watches that want no events are left out of poll, so their hang-ups go unseen.
        if (wanted == 0) continue;
        fds.push_back(pollfd{watch.fd, wanted, 0});
        ids.push_back(id);
    }
    int ready = poll(fds.data(), fds.size(), NextTimeoutMs(maxWaitMs));
    // An interrupted or failed poll skips the descriptor step, but due timers still run below.
    if (ready < 0 && errno != EINTR) ready = 0;

    if (ready > 0) {
        if (fds[0].revents & POLLIN) {
            for (auto& call : poster_->Take()) posted_.push_back(std::move(call));
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto it = watches_.find(ids[i - 1]);
            // The watch may have gone, or its descriptor been replaced, by an earlier callback.
            if (it == watches_.end() || it->second.fd != fds[i].fd) continue;
            unsigned events = 0;
            if (fds[i].revents & (POLLIN | POLLPRI)) events |= kReadable;
            if (fds[i].revents & POLLOUT) events |= kWritable;
            if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) events |= kError;
            // Report hang-up only to interested parties; a watch that wants nothing now is skipped.
            events &= it->second.events | kError;
            if (events == 0) continue;
            std::shared_ptr<IoCallback> call = it->second.call;
            Dispatch("descriptor event", [&] { (*call)(events); });
            if (CurrentRunQuitting()) return;
        }
    }
    RunDueTimers();
}

}  // namespace quillon
