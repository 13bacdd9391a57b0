#include "qt/QtEventLoop.h"

#include <poll.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>

#include "platform/ExceptionReporter.h"

namespace quillon {
namespace {

QEvent::Type FlushEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type CallEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Carries a call from another thread into the loop's thread through Qt's thread-safe event queue.
class CallEvent final : public QEvent {
  public:
    explicit CallEvent(std::function<void()> call)
        : QEvent(CallEventType()), call(std::move(call)) {}
    std::function<void()> call;
};

// One failing handler must not take the program down, and an exception must never unwind through
// Qt's own frames: what escapes is reported and the loop goes on with the next event.
void Dispatch(const char* what, const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        ReportException(what, std::current_exception());
    }
}

int QtInterval(std::uint32_t ms) {
    return static_cast<int>(std::min<std::uint32_t>(ms, INT_MAX));
}

}  // namespace

struct QtEventLoop::RunFrame {
    QEventLoop* qtLoop;
    bool quit = false;
    int code = 0;
};

// Lives in the loop's thread and receives everything Qt delivers on the loop's behalf. Its
// destruction kills its timers and discards the events still queued for it, which is what makes
// tearing the loop down safe while workers keep posting.
class QtEventLoop::Dispatcher final : public QObject {
  public:
    explicit Dispatcher(QtEventLoop* loop) : loop_(loop) {}

  protected:
    bool event(QEvent* e) override {
        if (e->type() == FlushEventType()) {
            loop_->RunPostedCalls();
            return true;
        }
        if (e->type() == CallEventType()) {
            loop_->Post(std::move(static_cast<CallEvent*>(e)->call));
            return true;
        }
        return QObject::event(e);
    }
    void timerEvent(QTimerEvent* e) override { loop_->OnQtTimer(e->timerId()); }

  private:
    QtEventLoop* loop_;
};

class QtEventLoop::QueuedPoster final : public quillon::CrossThreadPoster {
  public:
    explicit QueuedPoster(QObject* target) : target_(target) {}

    bool Post(std::function<void()> call) override {
        // Held across postEvent so that Detach() cannot complete, and the target be destroyed,
        // while an event for it is being queued.
        std::lock_guard<std::mutex> lock(mutex_);
        if (target_ == nullptr) return false;
        QCoreApplication::postEvent(target_, new CallEvent(std::move(call)));
        return true;
    }

    void Detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = nullptr;
    }

  private:
    std::mutex mutex_;
    QObject* target_;
};

QtEventLoop::QtEventLoop()
    : dispatcher_(std::make_unique<Dispatcher>(this)),
      poster_(std::make_shared<QueuedPoster>(dispatcher_.get())) {}

QtEventLoop::~QtEventLoop() {
    poster_->Detach();
    // The notifiers are the dispatcher's children and go with it, as do its timers and queued
    // events.
    watches_.clear();
    dispatcher_.reset();
}

std::shared_ptr<quillon::CrossThreadPoster> QtEventLoop::Poster() {
    return poster_;
}

void QtEventLoop::Post(Callback call) {
    posted_.push_back(std::move(call));
    SchedulePostedCalls();
}

void QtEventLoop::SchedulePostedCalls() {
    if (flushPending_) return;
    flushPending_ = true;
    QCoreApplication::postEvent(dispatcher_.get(), new QEvent(FlushEventType()));
}

bool QtEventLoop::CurrentRunQuitting() const {
    return !runs_.empty() && runs_.back()->quit;
}

void QtEventLoop::RunPostedCalls() {
    flushPending_ = false;
    // Calls posted by these calls wait for the next round, behind whatever Qt has queued meanwhile,
    // so a call that re-posts itself cannot starve descriptors, timers and the GUI.
    size_t count = posted_.size();
    for (size_t i = 0; i < count && !posted_.empty(); ++i) {
        Callback call = std::move(posted_.front());
        posted_.pop_front();
        // Scheduled before the call runs: if it opens a nested run (a modal dialog), the rest of
        // this batch must run inside it rather than wait for the dialog to close.
        if (!posted_.empty()) SchedulePostedCalls();
        Dispatch("posted call", call);
        if (CurrentRunQuitting()) break;
    }
    if (!posted_.empty()) SchedulePostedCalls();
}

EventLoop::TimerId QtEventLoop::AddTimer(std::uint32_t intervalMs, bool periodic,
                                         Callback onTimer) {
    TimerId id = nextTimerId_++;
    while (id == 0 || timers_.count(id) != 0) id = nextTimerId_++;
    // A zero-interval periodic timer would fire whenever Qt is idle and spin a core; the poll loop
    // gives it one millisecond, and so does this one.
    std::uint32_t ms = periodic ? std::max<std::uint32_t>(intervalMs, 1) : intervalMs;
    int qtId = dispatcher_->startTimer(QtInterval(ms), Qt::PreciseTimer);
    timers_[id] = Timer{qtId, periodic, std::make_shared<Callback>(std::move(onTimer))};
    if (qtId != 0) timersByQtId_[qtId] = id;
    return id;
}

EventLoop::TimerId QtEventLoop::SetTimer(std::uint32_t intervalMs, Callback onTimer) {
    return AddTimer(intervalMs, true, std::move(onTimer));
}

EventLoop::TimerId QtEventLoop::SingleShot(std::uint32_t delayMs, Callback onTimer) {
    return AddTimer(delayMs, false, std::move(onTimer));
}

void QtEventLoop::KillTimer(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Qt drops a killed timer from the round it is dispatching, so a timer killed by an earlier
    // callback of the same round does not fire.
    if (it->second.qtId != 0) {
        dispatcher_->killTimer(it->second.qtId);
        timersByQtId_.erase(it->second.qtId);
    }
    timers_.erase(it);
}

void QtEventLoop::OnQtTimer(int qtId) {
    auto byQt = timersByQtId_.find(qtId);
    if (byQt == timersByQtId_.end()) return;
    TimerId id = byQt->second;
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // The callback may kill its own timer, or start others; hold on to it independently.
    std::shared_ptr<Callback> call = it->second.call;
    if (!it->second.periodic) KillTimer(id);
    Dispatch("timer", *call);
}

EventLoop::WatchId QtEventLoop::WatchFd(int fd, unsigned events, IoCallback onReady) {
    WatchId id = nextWatchId_++;
    while (id == 0 || watches_.count(id) != 0) id = nextWatchId_++;
    Watch watch{fd, events, std::make_shared<IoCallback>(std::move(onReady)), nullptr, nullptr};
    watch.reader = new QSocketNotifier(fd, QSocketNotifier::Read, dispatcher_.get());
    watch.writer = new QSocketNotifier(fd, QSocketNotifier::Write, dispatcher_.get());
    for (QSocketNotifier* notifier : {watch.reader, watch.writer}) {
        QObject::connect(notifier, &QSocketNotifier::activated, dispatcher_.get(),
                         [this, id] { OnNotifier(id); });
    }
    ApplyWatchEvents(watch);
    watches_.emplace(id, watch);
    return id;
}

void QtEventLoop::ApplyWatchEvents(const Watch& watch) {
    watch.reader->setEnabled((watch.events & kReadable) != 0);
    watch.writer->setEnabled((watch.events & kWritable) != 0);
}

void QtEventLoop::SetWatchEvents(WatchId id, unsigned events) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    it->second.events = events;
    ApplyWatchEvents(it->second);
}

void QtEventLoop::DropNotifier(QSocketNotifier* notifier) {
    // Disabled at once so the descriptor may be closed and reused right away; deleted later because
    // this may run inside the notifier's own activation.
    notifier->setEnabled(false);
    notifier->deleteLater();
}

void QtEventLoop::RemoveWatch(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    DropNotifier(it->second.reader);
    DropNotifier(it->second.writer);
    watches_.erase(it);
}

void QtEventLoop::OnNotifier(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    const Watch& watch = it->second;
    // Qt says only that one direction woke up. Asking the descriptor itself gives the same report
    // as the poll loop (hang-up and error included) and never a stale one: an earlier handler of
    // this round may already have drained what woke the notifier.
    pollfd probe{watch.fd, 0, 0};
    if (watch.events & kReadable) probe.events |= POLLIN;
    if (watch.events & kWritable) probe.events |= POLLOUT;
    if (probe.events == 0) return;
    int ready;
    do {
        ready = poll(&probe, 1, 0);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return;
    unsigned events = 0;
    if (probe.revents & (POLLIN | POLLPRI)) events |= kReadable;
    if (probe.revents & POLLOUT) events |= kWritable;
    if (probe.revents & (POLLERR | POLLHUP | POLLNVAL)) events |= kError;
    events &= watch.events | kError;
    if (events == 0) return;
    std::shared_ptr<IoCallback> call = watch.call;
    Dispatch("descriptor event", [&] { (*call)(events); });
}

int QtEventLoop::Run() {
    QEventLoop qtLoop;
    RunFrame frame{&qtLoop};
    runs_.push_back(&frame);
    // Qt's nested loop dispatches everything, ours and the GUI's alike; exit() ends only this one.
    qtLoop.exec(QEventLoop::AllEvents);
    runs_.pop_back();
    return frame.code;
}

void QtEventLoop::Quit(int code) {
    if (runs_.empty()) return;
    RunFrame* frame = runs_.back();
    frame->quit = true;
    frame->code = code;
    frame->qtLoop->exit(code);
}

}  // namespace quillon
