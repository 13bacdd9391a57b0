/*
 * Sends remote commands of one kind one at a time. Next sends the step at next_, and each matching
 * engine completion advances next_ and calls Next again. Once all are sent, or after a cancel,
 * Next lists the current folder instead. ChildEnded then ends with Cancelled, else the first
 * refusal, else the listing's result.
 */
#include "session/RemoteCommandsOperation.h"

#include <memory>

#include "platform/Paths.h"
#include "session/ListOperation.h"
#include "session/MainForm.h"

namespace quillon {

const char* TRemoteCommandsOperation::Name() const {
    switch (command_) {
        case TRemoteCommand::MakeFolder:
            return "mkdir";
        case TRemoteCommand::Rename:
            return "rename";
        case TRemoteCommand::Move:
            return "move";
        case TRemoteCommand::ChangeMode:
            return "chmod";
    }
    return "?";
}

TEngineEvent TRemoteCommandsOperation::Completion() const {
    switch (command_) {
        case TRemoteCommand::MakeFolder:
            return TEngineEvent::DirectoryCreated;
        case TRemoteCommand::ChangeMode:
            return TEngineEvent::ModeChanged;
        // Rename and Move both send RenameFile, so both complete with FileRenamed.
        default:
            return TEngineEvent::FileRenamed;
    }
}

void TRemoteCommandsOperation::Start() {
    TfrmMain& m = main_;
    if (command_ == TRemoteCommand::ChangeMode)
        m.SetState(ssChmod);
    else
        m.BeginRemoteCommand();
    // The folders the commands change are listed from the server next time, never from the cache.
    m.panes_.ListingCache.Drop(m.CurrentRemotePath());
    // The target folder is read from the first step's new path only, and its cached listing is
    // dropped too.
    if (command_ == TRemoteCommand::Move && !steps_.empty())
        m.panes_.ListingCache.Drop(IncludeTrailingSeparator(ExtractFileDir(steps_[0].second)));
    Next();
}

void TRemoteCommandsOperation::Next() {
    TfrmMain& m = main_;
    if (cancelled_ || next_ == steps_.size()) {
        if (command_ == TRemoteCommand::ChangeMode) m.ui_.SetStatusPanel(1, "");
        // Setting listing_ makes EngineEvent ignore any further completions while the listing
        // runs.
        listing_ = true;
        StartChild(std::make_unique<TListOperation>(m, TListOperation::TMode::Always));
        return;
    }
    ShowProgress();
    const TRemoteStep& step = steps_[next_];
    switch (command_) {
        case TRemoteCommand::MakeFolder:
            m.FTP.MakeDir(step.path);
            return;
        case TRemoteCommand::Rename:
        case TRemoteCommand::Move:
            m.FTP.RenameFile(step.path, step.second);
            return;
        case TRemoteCommand::ChangeMode:
            m.FTP.Chmod(step.path, step.second);
            return;
    }
}

void TRemoteCommandsOperation::ShowProgress() {
    TfrmMain& m = main_;
    const TRemoteStep& step = steps_[next_];
    const std::string name(ExtractFileName(step.path));
    if (command_ == TRemoteCommand::Move && !m.ScriptRunning()) {
        m.ui_.SetStatusPanel(0, "移动:" + name);
    } else if (command_ == TRemoteCommand::ChangeMode) {
        m.ui_.SetStatusPanel(0, "CHMOD " + step.second + ": " + name);
        // Counts the step being sent: with 5 steps and next_ at 2, it shows 3 left.
        m.ui_.SetStatusPanel(1, std::to_string(steps_.size() - next_) + " 文件剩余");
    }
}

void TRemoteCommandsOperation::EngineEvent(TEngineEvent event) {
    if (event != Completion() || listing_) return;
    // A refused command is still counted as done, and the run moves on; only the first refusal
    // text is kept.
    if (main_.LastCommandRefused() && refusal_.empty())
        refusal_ = main_.lastRefusal_.empty() ? std::string("命令失败") : main_.lastRefusal_;
    ++next_;
    Next();
}

void TRemoteCommandsOperation::ChildEnded(TOperation&, const TOperationResult& result) {
    if (cancelled_)
        End(TOperationResult::Cancelled());
    else if (!refusal_.empty())
        End(TOperationResult::Failure(refusal_));
    else
        End(result);
}

void TRemoteCommandsOperation::Cancel() {
    // The command under way cannot be stopped at the server; the rest are not sent, and the
    // folder is listed to show what was done.
    cancelled_ = true;
    // Abort is sent only while the engine has an operation pending; cancelled_ alone keeps Next
    // from sending more.
    if (main_.FTP.PendingOperation() != poNone) main_.FTP.Abort();
}

}  // namespace quillon
