// What the end of a queue run does, as the user chose: stay connected, disconnect, hang up, quit
// the program or end the desktop session.
#include "platform/DesktopSession.h"
#include "session/MainForm.h"
#include "session/StatusTexts.h"
#include "transfer/DialUp.h"

namespace quillon {

void TfrmMain::SetCompletionAction(int action) {
    if (action >= 0 && action < kCompletionActions) completionAction_ = action;
}

void TfrmMain::QueueRunCompleted() {
    // A script decides itself what follows its transfers.
    if (completionAction_ == 0 || ScriptRunning()) return;
    // Closing the session or the window is not done inside the run's end.
    PostToView([this, action = completionAction_] { CompleteRun(action); });
}

void TfrmMain::CompleteRun(int action) {
    // Something else started meanwhile (the run's caller went on): it is not cut off.
    if (operations_.Busy()) return;
    if (State != ssDisconnected) Disconnect();
    switch (action) {
        case 2:
            HangUpForCompletion();
            break;
        case 3:
            ui_.ProgramEndRequested();
            break;
        case 4: {
            std::string why;
            if (EndDesktopSession(why))
                ui_.ProgramEndRequested();
            else
                LogLine(why, lcError);
            break;
        }
        case 5:
            HangUpForCompletion();
            ui_.ProgramEndRequested();
            break;
        default:
            break;
    }
}

void TfrmMain::HangUpForCompletion() {
    LogLine("正挂断 ISP...", lcNormal);
    if (HangUpDialUpConnection())
        LogLine("ISP 连接终止.", lcNormal);
    else
        LogLine("错误: 没有找到活动的modem.", lcError);
}

}  // namespace quillon
