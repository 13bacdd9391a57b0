/*
 * Waits out a lost connection on a timer, then logs in again. TReconnectOperation first runs a
 * TReconnectWaitOperation, which holds the session in ssRestartPending and ends with success once
 * TReconnectWait says the time has come. Only then does it start a connect with the previous
 * settings, and any failed result ends the reconnect.
 */
#include "session/ReconnectOperation.h"

#include <memory>

#include "session/ConnectOperation.h"
#include "session/MainForm.h"
#include "transfer/DialUp.h"

namespace quillon {

bool TReconnectWait::Tick(bool dialUpActive) {
    ++ticks_;
    // At a 1000 ms interval with a dial-up line up, the connect starts on tick two, about two
    // seconds in.
    if (ticks_ == 1) return false;
    // The long wait ignores dial-up and fires on tick 61, about a minute.
    if (waitForRedialler_) return ticks_ > kLongWaitTicks;
    // Without dial-up, the short wait fires on tick 7, about seven seconds.
    return ticks_ > kShortWaitTicks || dialUpActive;
}

TReconnectWaitOperation::TReconnectWaitOperation(TfrmMain& main)
    : main_(main), loop_(main.loop_), wait_(main.settings_.restoreState) {}

TReconnectWaitOperation::~TReconnectWaitOperation() {
    StopTimer();
}

void TReconnectWaitOperation::Start() {
    main_.EnterRestartPending(main_.settings_.restoreState);
    timer_ = loop_.SetTimer(wait_.IntervalMs(), [this] { Tick(); });
}

void TReconnectWaitOperation::Tick() {
    // Given up from outside (a disconnect, the program's end): the session has moved on.
    if (main_.State != ssRestartPending) {
        StopTimer();
        return;
    }
    if (!wait_.Tick(IsDialUpConnectionActive())) return;
    StopTimer();
    End(TOperationResult::Success());
}

void TReconnectWaitOperation::StopTimer() {
    if (timer_ != 0) loop_.KillTimer(timer_);
    timer_ = 0;
}

void TReconnectWaitOperation::Cancel() {
    StopTimer();
    main_.Abort();
}

void TReconnectOperation::Start() {
    StartChild(std::make_unique<TReconnectWaitOperation>(main_));
}

void TReconnectOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    if (!waiting_ || !result.Ok()) {
        End(result);
        return;
    }
    waiting_ = false;
    StartChild(std::make_unique<TConnectOperation>(main_, TConnectOperation::TSettings::AsBefore));
}

}  // namespace quillon
