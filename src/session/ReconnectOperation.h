#pragma once
// Reconnection after a lost session. When the connection ends in a way the engine marks fatal (a
// data connection broke off), the session waits and then connects again with the settings it had:
// about a minute when the user relies on an outside redialler to bring the line back, else a few
// seconds (or at once when a dial-up line is up). A run the loss interrupted goes on after the new
// login; Abort during the wait ends it all.
#include <cstdint>

#include "platform/EventLoop.h"
#include "session/Operation.h"

namespace quillon {

class TfrmMain;

// The wait's clock: one tick a second, and the rule for when the connection starts again.
class TReconnectWait {
  public:
    // waitForRedialler: the long wait ("RestoreState").
    explicit TReconnectWait(bool waitForRedialler) : waitForRedialler_(waitForRedialler) {}
    // The two intervals tell the modes apart, as the timer is all the wait keeps.
    std::uint32_t IntervalMs() const { return waitForRedialler_ ? 1001 : 1000; }
    // One tick; true when the connection is to start now. The first tick only counts.
    bool Tick(bool dialUpActive);
    int Ticks() const { return ticks_; }

    static constexpr int kShortWaitTicks = 6;
    static constexpr int kLongWaitTicks = 60;

  private:
    bool waitForRedialler_;
    int ticks_ = 0;
};

// The session waits in ssRestartPending; ends when it is time to connect (the parent logs in).
class TReconnectWaitOperation final : public TOperation {
  public:
    explicit TReconnectWaitOperation(TfrmMain& main);
    ~TReconnectWaitOperation() override;
    const char* Name() const override { return "reconnect wait"; }

  protected:
    void Start() override;
    // The same as Abort during the wait: the session is closed for good.
    void Cancel() override;

  private:
    void Tick();
    void StopTimer();

    TfrmMain& main_;
    EventLoop& loop_;
    TReconnectWait wait_;
    EventLoop::TimerId timer_ = 0;
};

// A session lost with no run to go on: wait, then connect as the session did before (the start
// folder listed as after any login).
class TReconnectOperation final : public TOperation {
  public:
    explicit TReconnectOperation(TfrmMain& main) : main_(main) {}
    const char* Name() const override { return "reconnect"; }

  protected:
    void Start() override;
    void ChildEnded(TOperation& child, const TOperationResult& result) override;

  private:
    TfrmMain& main_;
    bool waiting_ = true;
};

}  // namespace quillon
