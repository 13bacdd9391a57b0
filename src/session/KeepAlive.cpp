// The idle timer of the session: the idle time shown in the status bar, and the keep-alive
// command that stops the server from dropping a session nobody uses for a while.
#include "session/MainForm.h"

namespace quillon {

void TfrmMain::StartIdleTimer() {
    idleCounter_.Reset();
    if (idleTimer_ == 0) idleTimer_ = loop_.SetTimer(1000, [this] { IdleTimerTimer(); });
}

void TfrmMain::StopIdleTimer() {
    if (idleTimer_ != 0) loop_.KillTimer(idleTimer_);
    idleTimer_ = 0;
}

void TfrmMain::IdleTimerTimer() {
    // The engine must have nothing under way: a keep-alive sent between a command and its reply
    // would take that reply for its own. (Its own reply, in turn, holds back the next command.)
    const bool canSend = (State == ssIdle || State == ssEditing) && FTP.Connected() &&
                         FTP.CommandState() == csNothing && FTP.PendingOperation() == poNone;
    if (idleCounter_.Tick(keepAliveTicked_, settings_.idleTime, canSend))
        FTP.SendIdleCommand(settings_.idleNoop ? "NOOP" : "PWD");
    ui_.SetStatusPanel(0, idleCounter_.Text());
}

}  // namespace quillon
